// What the kit's 3-D drawing costs on the software renderer, headless: the
// ship's two spinning wireframe models of every frame of play, and the title
// crawl's tilted textured plane with its billboard.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

#include "kit/kit.h"
#include "kit/kit_control.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    // A folder of this run's own: benchmarks may run side by side.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ferrow-render3d-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern must be writable and afterwards
    // holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::path path = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Folder(), ignored);
    });
    return path;
  }();
  return folder;
}

// Each benchmark calls this first, and only the first call starts the kit. The back buffer is then
// the draw target for all of them.
void StartKit() {
  static bool started = false;
  if (started) return;
  kit::StartOptions options;
  options.headless = true;
  options.silent = true;
  kit::SetStartOptions(options);
  kit::SetFramePacing(false);
  if (DxLib_Init() != 0) std::abort();
  SetDrawScreen(DX_SCREEN_BACK);
  started = true;
}

// Binary mode keeps the bytes as given. The temporary stream closes at the end of the statement,
// so the file is complete before a loader opens it.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A 24-bit BMP of width x height with yellow stripes on black.
void WriteStripes(const std::filesystem::path& path, int width, int height) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15, and (15 + 3) & ~3 gives
  // 16.
  const int rowBytes = (width * 3 + 3) & ~3;
  const uint32_t imageBytes = static_cast<uint32_t>(rowBytes * height);
  // 54 bytes of headers, 14 for the file and 40 for the picture, come before the pixels. All start
  // at zero, so header fields not set below, such as the compression, stay 0.
  std::string bmp(54 + imageBytes, '\0');
  // Writes the low byte first, as BMP requires, whatever the byte order of the machine.
  auto put32 = [&bmp](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, 54 + imageBytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  // A positive height means that the rows are stored bottom up, so y below counts from the lower
  // edge.
  put32(22, static_cast<uint32_t>(height));
  bmp[26] = 1;
  bmp[28] = 24;
  put32(34, imageBytes);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Ink covers rows 0 to 5 of every 18, and in them columns 4 to 11 of every 12, which breaks
      // the stripes into dashes.
      const bool ink = (y / 3) % 6 < 2 && (x / 4) % 3 != 0;
      char* pixel = &bmp[54 + y * rowBytes + x * 3];
      pixel[0] = 0;                                 // blue
      pixel[1] = static_cast<char>(ink ? 214 : 0);  // green
      pixel[2] = static_cast<char>(ink ? 255 : 0);  // red
    }
  }
  Write(path, bmp);
}

// The ship: a faceted arrow of 14 points and 24 triangles along +x.
std::string ShipX() {
  // Point 0 is the nose, 1 to 6 the front ring, 7 to 12 the back ring and 13 the tail. The face
  // indices below depend on this order.
  std::ostringstream x;
  x << "xof 0303txt 0032\nMesh Ship {\n  14;\n  36.0;0.0;0.0;,\n";
  for (int ring = 0; ring < 2; ++ring) {
    for (int i = 0; i < 6; ++i) {
      // The back ring is turned by half a step, 30 degrees, so its points lie between those of the
      // front ring.
      const double a = i * std::numbers::pi / 3 + ring * std::numbers::pi / 6;
      const double radius = ring == 0 ? 16 : 11;
      x << "  " << (ring == 0 ? 8 : -10) << ".0;" << radius * std::cos(a) << ";"
        << radius * std::sin(a) << ";,\n";
    }
  }
  x << "  -18.0;0.0;0.0;;\n  24;\n";
  // Each sixth of the ship gives four triangles, one at the nose, two between the rings and one at
  // the tail, which makes the 24 announced above. The % 6 closes the rings: for i = 5, ringNext is
  // 1 and backNext is 7.
  for (int i = 0; i < 6; ++i) {
    const int ring = 1 + i, ringNext = 1 + (i + 1) % 6, back = 7 + i, backNext = 7 + (i + 1) % 6;
    x << "  3;0," << ringNext << "," << ring << ";,\n";
    x << "  3;" << ring << "," << ringNext << "," << back << ";,\n";
    x << "  3;" << ringNext << "," << backNext << "," << back << ";,\n";
    // The last face ends with two semicolons, which close the list; the others end with a
    // semicolon and a comma.
    x << "  3;13," << back << "," << backNext << (i == 5 ? ";;\n" : ";,\n");
  }
  x << "  MeshMaterialList {\n    1;\n    1;\n    0;;\n    Material {\n"
       "      0.4;1.0;1.0;1.0;;\n      8.0;\n      1.0;1.0;1.0;;\n      0.0;0.0;0.0;;\n"
       "    }\n  }\n}\n";
  return x.str();
}

// The crawl: a 160 x 640 plane of 8 x 64 quads, textured with the stripes.
std::string CrawlMqo() {
  constexpr int columns = 8, rows = 64;
  std::ostringstream mqo;
  mqo << "Metasequoia Document\nFormat Text Ver 1.0\nMaterial 1 {\n"
         "\t\"story\" col(1.000 1.000 1.000 1.000) tex(\"stripes.bmp\")\n}\n"
         "Object \"crawl\" {\n\tvertex "
      << (columns + 1) * (rows + 1) << " {\n";
  // Loops to and including the last row and column, as 8 x 64 quads need 9 x 65 = 585 points. x
  // runs from -80 to 80 and y from 176 down to -464.
  for (int row = 0; row <= rows; ++row) {
    for (int column = 0; column <= columns; ++column) {
      mqo << "\t\t" << -80.0 + 160.0 * column / columns << " " << 176.0 - 640.0 * row / rows
          << " 0\n";
    }
  }
  mqo << "\t}\n\tface " << columns * rows * 2 << " {\n";
  // Points are numbered row by row, 9 to a row, so at(1, 0) is 9.
  auto at = [&](int row, int column) { return row * (columns + 1) + column; };
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const double u0 = 1.0 * column / columns, u1 = 1.0 * (column + 1) / columns;
      const double v0 = 1.0 * row / rows, v1 = 1.0 * (row + 1) / rows;
      // Both triangles share the diagonal and wind the same way: the first quad becomes 0 1 10 and
      // 0 10 9. u and v run from 0 to 1 over the whole plane, so the texture covers it once.
      mqo << "\t\t3 V(" << at(row, column) << " " << at(row, column + 1) << " "
          << at(row + 1, column + 1) << ") M(0) UV(" << u0 << " " << v0 << " " << u1 << " " << v0
          << " " << u1 << " " << v1 << ")\n";
      mqo << "\t\t3 V(" << at(row, column) << " " << at(row + 1, column + 1) << " "
          << at(row + 1, column) << ") M(0) UV(" << u0 << " " << v0 << " " << u1 << " " << v1 << " "
          << u0 << " " << v1 << ")\n";
    }
  }
  mqo << "\t}\n}\nEof\n";
  return mqo.str();
}

void BM_ShipWireFrames(benchmark::State& state) {
  StartKit();
  Write(Folder() / "ship.x", ShipX());
  const int ship = MV1LoadModel((Folder() / "ship.x").c_str());
  // The second handle takes its own scale, position and rotation, so one file serves both models.
  const int half = MV1DuplicateModel(ship);
  if (ship < 0 || half < 0) {
    state.SkipWithError("the ship model did not load");
    return;
  }
  for (const int model : {ship, half}) {
    MV1SetWireFrameDrawFlag(model, TRUE);
    // Without the Z buffer neither wireframe hides lines of the other.
    MV1SetUseZBuffer(model, FALSE);
  }
  MV1SetScale(half, VGet(0.5f, 0.5f, 0.5f));
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    MV1SetPosition(ship, VGet(320, 240, 0));
    MV1SetPosition(half, VGet(320, 240, 0));
    // The models turn in opposite directions about x, one radian every 30 frames, while their z
    // angles stay fixed.
    MV1SetRotationXYZ(ship, VGet(frame / 30.0f, 0, -0.7f));
    MV1SetRotationXYZ(half, VGet(-frame / 30.0f, 0, 2.1f));
    MV1DrawModel(ship);
    MV1DrawModel(half);
  }
  // The function may be run several times while the iteration count is settled, and each run loads
  // the models anew.
  MV1DeleteModel(half);
  MV1DeleteModel(ship);
}
BENCHMARK(BM_ShipWireFrames);

// One frame of the title crawl at step n: the plane tilted away, rising
// through the fog, with the title card receding behind it.
void BM_TitleCrawlFrame(benchmark::State& state) {
  StartKit();
  // The model names stripes.bmp as its texture, so the picture is written before the model is
  // loaded.
  WriteStripes(Folder() / "stripes.bmp", 256, 1024);
  WriteStripes(Folder() / "card.bmp", 128, 64);
  Write(Folder() / "crawl.mqo", CrawlMqo());
  const int crawl = MV1LoadModel((Folder() / "crawl.mqo").c_str());
  const int card = LoadGraph((Folder() / "card.bmp").c_str());
  if (crawl < 0 || card < 0) {
    state.SkipWithError("the crawl did not load");
    return;
  }
  // Enlarges the 160 x 640 plane to 800 x 3200; the next call tilts it by 60 degrees.
  MV1SetScale(crawl, VGet(5, 5, 5));
  MV1SetRotationXYZ(crawl, VGet(static_cast<float>(std::numbers::pi / 3), 0, 0));
  SetFogEnable(TRUE);
  SetFogColor(0, 0, 0);
  const float n = static_cast<float>(state.range(0));
  // The plane travels along a line at 36 degrees in y and z. At n = 0 it stands near y -588 and z
  // -647; y reaches 0 at n = 1000 and z at n = 800.
  const double s = std::sin(std::numbers::pi / 5), c = std::cos(std::numbers::pi / 5);
  MV1SetPosition(
      crawl, VGet(320, static_cast<float>(n * s - s * 1000), static_cast<float>(n * c - c * 800)));
  for (auto _ : state) {
    ClearDrawScreen();
    // The fog range is kit state used by the draws that follow, so it is set before the card and
    // again before the plane, which fades much nearer.
    SetFogStartEnd(5120, 6148);
    DrawBillboard3D(VGet(320, 240, n * 12), 0.5f, 0.5f, 1024, 0, card, TRUE);
    SetFogStartEnd(1024, 1536);
    MV1DrawModel(crawl);
  }
  // Fog would otherwise stay on for the benchmarks that run later.
  SetFogEnable(FALSE);
  MV1DeleteModel(crawl);
  DeleteGraph(card);
}
// The argument is the step n, which moves both the plane and the card: at 300 the card is at z
// 3600.
BENCHMARK(BM_TitleCrawlFrame)->Arg(0)->Arg(300)->Arg(800)->Arg(1400)->Arg(2000);

// A single large textured quad seen at a steep slant from close by: the
// tessellation's worst case.
void BM_SlantedTexturedPlane(benchmark::State& state) {
  StartKit();
  WriteStripes(Folder() / "floor.bmp", 256, 256);
  // A single face 1024 wide that reaches from z 4000 to z -300, with the whole texture stretched
  // over it once.
  Write(Folder() / "floor.mqo",
        "Metasequoia Document\nFormat Text Ver 1.0\nMaterial 1 {\n"
        "\t\"floor\" col(1 1 1 1) tex(\"floor.bmp\")\n}\nObject \"floor\" {\n"
        "\tvertex 4 {\n\t\t-512 0 4000\n\t\t512 0 4000\n\t\t512 0 -300\n\t\t-512 0 -300\n\t}\n"
        "\tface 1 {\n\t\t4 V(0 1 2 3) M(0) UV(0 0 1 0 1 1 0 1)\n\t}\n}\nEof\n");
  const int floor = MV1LoadModel((Folder() / "floor.mqo").c_str());
  if (floor < 0) {
    state.SkipWithError("the plane did not load");
    return;
  }
  // Only y is moved off the screen's centre, to 100, so the flat plane is seen at a slant and not
  // edge on.
  MV1SetPosition(floor, VGet(320, 100, 0));
  for (auto _ : state) {
    ClearDrawScreen();
    MV1DrawModel(floor);
  }
  MV1DeleteModel(floor);
}
BENCHMARK(BM_SlantedTexturedPlane);

}  // namespace

BENCHMARK_MAIN();
