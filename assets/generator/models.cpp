#include "assets/generator/models.h"

#include <cmath>
#include <fstream>
#include <iomanip>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "assets/generator/sprite_grid.h"

namespace assetgen {
namespace {

struct Point3 {
  double x, y, z;
};

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

// The crawl's texture: each font pixel becomes 2 texels wide and 4 tall, twice
// as tall as wide because the tilted plane squeezes the text to about half its
// height on screen, and never thinner than 2 texels so that no stroke drops out
// when the plane is sampled from afar.
constexpr int StoryMaxColumns = 30;
constexpr int TexelsPerPixelX = 2;
constexpr int TexelsPerPixelY = 4;
constexpr int LinePitch = 34;  // texels from one line to the next
constexpr int StoryTextureWidth = 512;
constexpr int StoryMargin = 8;
// Local units per texel, and where the first line stands on the plane. The
// crawl is drawn at scale 5 and tilted up and away, so the top line comes into
// view from below soon after the title card, and the last line sinks into the
// fog just before the crawl ends.
constexpr double UnitsPerTexel = 0.3125;
constexpr double StoryTop = 176.0;
constexpr int PlaneColumns = 8;
constexpr int PlaneRows = 64;

}  // namespace

std::string ShipModelText() {
  // A faceted crystal arrow along +x: a nose, two offset rings of six and a
  // short tail. Units are pixels; it is symmetric about the x axis so it reads
  // the same from any side as it spins.
  std::vector<Point3> vertices{{36, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    const double a = i * std::numbers::pi / 3;
    vertices.push_back({8, 16 * std::cos(a), 16 * std::sin(a)});
  }
  for (int i = 0; i < 6; ++i) {
    const double a = i * std::numbers::pi / 3 + std::numbers::pi / 6;
    vertices.push_back({-10, 11 * std::cos(a), 11 * std::sin(a)});
  }
  vertices.push_back({-18, 0, 0});
  struct Face {
    int a, b, c, material;
  };
  std::vector<Face> faces;
  for (int i = 0; i < 6; ++i) {
    const int ring = 1 + i, ringNext = 1 + (i + 1) % 6;
    const int back = 7 + i, backNext = 7 + (i + 1) % 6;
    faces.push_back({0, ringNext, ring, 0});
    faces.push_back({ring, ringNext, back, 1});
    faces.push_back({ringNext, backNext, back, 1});
    faces.push_back({13, back, backNext, 0});
  }

  std::ostringstream x;
  x << std::fixed << std::setprecision(6);
  x << "xof 0303txt 0032\n\n";
  x << "Material CrystalCyan {\n  0.400000;1.000000;1.000000;1.000000;;\n  8.000000;\n"
       "  1.000000;1.000000;1.000000;;\n  0.200000;0.600000;0.600000;;\n}\n\n";
  x << "Material CrystalWhite {\n  1.000000;1.000000;1.000000;1.000000;;\n  8.000000;\n"
       "  1.000000;1.000000;1.000000;;\n  0.600000;0.600000;0.600000;;\n}\n\n";
  x << "Frame Ship {\n  FrameTransformMatrix {\n"
       "    1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
       "0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000;;\n  }\n\n";
  x << "  Mesh ShipCrystal {\n    " << vertices.size() << ";\n";
  for (size_t i = 0; i < vertices.size(); ++i) {
    x << "    " << vertices[i].x << ";" << vertices[i].y << ";" << vertices[i].z << ";"
      << (i + 1 == vertices.size() ? ";" : ",") << "\n";
  }
  x << "    " << faces.size() << ";\n";
  for (size_t i = 0; i < faces.size(); ++i) {
    x << "    3;" << faces[i].a << "," << faces[i].b << "," << faces[i].c << ";"
      << (i + 1 == faces.size() ? ";" : ",") << "\n";
  }
  x << "    MeshMaterialList {\n      2;\n      " << faces.size() << ";\n";
  for (size_t i = 0; i < faces.size(); ++i) {
    x << "      " << faces[i].material << (i + 1 == faces.size() ? ";" : ",") << "\n";
  }
  x << "      {CrystalCyan}\n      {CrystalWhite}\n    }\n  }\n}\n";
  return x.str();
}

std::vector<std::string> ParseStory(const std::string& text, const std::string& sourceName) {
  std::vector<std::string> lines;
  std::istringstream input(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(input, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') continue;
    if (static_cast<int>(line.size()) > StoryMaxColumns) {
      throw std::runtime_error(sourceName + ":" + std::to_string(lineNumber) +
                               ": line longer than " + std::to_string(StoryMaxColumns) +
                               " characters");
    }
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) throw std::runtime_error(sourceName + ": the story is empty");
  return lines;
}

Image StoryTexture(const PixelFont& font, const std::vector<std::string>& lines) {
  const int height = StoryMargin * 2 + static_cast<int>(lines.size()) * LinePitch;
  Image texture = MakeImage(StoryTextureWidth, height);
  const Rgba ink{255, 214, 96, 255};
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const TextMask mask = RenderText(font, lines[i]);
    const int left = (StoryTextureWidth - mask.width * TexelsPerPixelX) / 2;
    const int top = StoryMargin + static_cast<int>(i) * LinePitch;
    for (int y = 0; y < mask.height * TexelsPerPixelY; ++y) {
      for (int x = 0; x < mask.width * TexelsPerPixelX; ++x) {
        if (InkAt(mask, x / TexelsPerPixelX, y / TexelsPerPixelY)) {
          PixelAt(texture, left + x, top + y) = ink;
        }
      }
    }
  }
  return texture;
}

std::string StoryModelText(const std::string& textureName, int textureHeight) {
  const double width = StoryTextureWidth * UnitsPerTexel;
  const double height = textureHeight * UnitsPerTexel;
  std::ostringstream mqo;
  mqo << std::fixed << std::setprecision(4);
  mqo << "Metasequoia Document\nFormat Text Ver 1.0\n\n";
  mqo << "Material 1 {\n\t\"story\" shader(0) col(1.000 1.000 1.000 1.000) dif(1.000) amb(1.000) "
         "emi(1.000) spc(0.000) power(0.00) tex(\""
      << textureName << "\")\n}\n";
  mqo << "Object \"crawl\" {\n\tvisible 15\n\tlocking 0\n\tshading 0\n\tfacet 59.5\n"
         "\tcolor 1.000 1.000 1.000\n\tcolor_type 0\n";
  // A grid of small quads, each split in two triangles, so that perspective,
  // fog and texture follow the tilted plane closely.
  const int columns = PlaneColumns + 1, rows = PlaneRows + 1;
  mqo << "\tvertex " << columns * rows << " {\n";
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const double x = -width / 2 + width * column / PlaneColumns;
      const double y = StoryTop - height * row / PlaneRows;
      mqo << "\t\t" << x << " " << y << " 0.0000\n";
    }
  }
  mqo << "\t}\n\tface " << PlaneColumns * PlaneRows * 2 << " {\n";
  auto index = [&](int row, int column) { return row * columns + column; };
  auto uv = [&](int row, int column) {
    std::ostringstream pair;
    pair << std::fixed << std::setprecision(5) << static_cast<double>(column) / PlaneColumns << " "
         << static_cast<double>(row) / PlaneRows;
    return pair.str();
  };
  for (int row = 0; row < PlaneRows; ++row) {
    for (int column = 0; column < PlaneColumns; ++column) {
      const int topLeft = index(row, column), topRight = index(row, column + 1);
      const int bottomLeft = index(row + 1, column), bottomRight = index(row + 1, column + 1);
      mqo << "\t\t3 V(" << topLeft << " " << topRight << " " << bottomRight << ") M(0) UV("
          << uv(row, column) << " " << uv(row, column + 1) << " " << uv(row + 1, column + 1)
          << ")\n";
      mqo << "\t\t3 V(" << topLeft << " " << bottomRight << " " << bottomLeft << ") M(0) UV("
          << uv(row, column) << " " << uv(row + 1, column + 1) << " " << uv(row + 1, column)
          << ")\n";
    }
  }
  mqo << "\t}\n}\nEof\n";
  return mqo.str();
}

void MakeModels(const std::filesystem::path& sourceDir, const std::filesystem::path& gameDir) {
  const std::filesystem::path modelDir = gameDir / "model";
  WriteText(modelDir / "player.x", ShipModelText());

  const PixelFont font = LoadFont(sourceDir / "font" / "font5x7.txt");
  const std::filesystem::path storyPath = sourceDir / "story" / "story.txt";
  const Image texture = StoryTexture(font, ParseStory(ReadTextFile(storyPath), "story.txt"));
  WritePng(texture, modelDir / "story.png");
  WriteText(modelDir / "story.mqo", StoryModelText("story.png", texture.height));
}

}  // namespace assetgen
