// Makes the desktop icon from the ship's own sprite: the pod on a dark tile
// with a few stars, drawn once at 32 x 32 and enlarged by whole pixels, and
// the same pixels as squares of a scalable picture for every other size.
//   ferrow_make_icon <ship sprite .txt> <folder>
// writes <folder>/<N>x<N>/ferrow.png and <folder>/scalable/ferrow.svg.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "assets/generator/image.h"
#include "assets/generator/sprite_grid.h"

namespace {

constexpr int TileSize = 32;
constexpr int CornerRadius = 4;
// Multiplied by TileSize these give icons of 32, 64, 128 and 256 pixels.
constexpr int IconScales[] = {1, 2, 4, 8};

constexpr assetgen::Rgba Space{10, 14, 36, 255};
constexpr assetgen::Rgba Star{200, 210, 255, 255};
constexpr assetgen::Rgba FaintStar{90, 100, 150, 255};

// Clamps the pixel to the square spanned by the four corner centres, then tests its distance from
// the clamped point. Away from the corners at most one of dx and dy is non-zero and no more than
// 4, so the pixel passes. At (0, 0) the nearest point is (4, 4), and 16 + 16 = 32 exceeds 16, so
// it is cut; at (2, 1) 4 + 9 = 13 keeps it.
bool InsideRoundedTile(int x, int y) {
  const int nearestX = x < CornerRadius               ? CornerRadius
                       : x >= TileSize - CornerRadius ? TileSize - CornerRadius - 1
                                                      : x;
  const int nearestY = y < CornerRadius               ? CornerRadius
                       : y >= TileSize - CornerRadius ? TileSize - CornerRadius - 1
                                                      : y;
  const int dx = x - nearestX;
  const int dy = y - nearestY;
  return dx * dx + dy * dy <= CornerRadius * CornerRadius;
}

// Paints in layers, back to front: background, stars, ship. Pixels outside the rounded corners
// stay as MakeImage left them.
assetgen::Image DrawTile(const assetgen::Image& ship) {
  assetgen::Image tile = assetgen::MakeImage(TileSize, TileSize);
  for (int y = 0; y < TileSize; ++y) {
    for (int x = 0; x < TileSize; ++x) {
      if (InsideRoundedTile(x, y)) assetgen::PixelAt(tile, x, y) = Space;
    }
  }
  struct StarPixel {
    int x, y;
    assetgen::Rgba colour;
  };
  const StarPixel stars[] = {{5, 4, Star},       {26, 3, FaintStar}, {28, 9, Star},
                             {3, 20, FaintStar}, {27, 27, Star},     {5, 28, FaintStar}};
  for (const StarPixel& star : stars) assetgen::PixelAt(tile, star.x, star.y) = star.colour;
  // Centres the ship; an odd remainder puts the spare pixel on the right or bottom, so a width of
  // 21 gives left = 5 and 6 columns after it.
  const int left = (TileSize - ship.width) / 2;
  const int top = (TileSize - ship.height) / 2;
  for (int y = 0; y < ship.height; ++y) {
    for (int x = 0; x < ship.width; ++x) {
      // Blended, not assigned, so that the ship's transparent pixels let the background and stars
      // show through.
      assetgen::BlendPixel(tile, left + x, top + y, assetgen::PixelAt(ship, x, y));
    }
  }
  return tile;
}

// One square per pixel, a row's neighbours of one colour joined into one
// rectangle; crisp edges keep the pixels sharp at any size.
void WriteSvg(const assetgen::Image& tile, const std::filesystem::path& path) {
  std::ofstream out(path);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << tile.width << "\" height=\""
      << tile.height << "\" viewBox=\"0 0 " << tile.width << ' ' << tile.height
      << "\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < tile.height; ++y) {
    for (int x = 0; x < tile.width;) {
      const assetgen::Rgba colour = assetgen::PixelAt(tile, x, y);
      int run = 1;
      // Extends the run while all four channels match. Alpha counts too, since one rectangle
      // carries a single opacity.
      while (x + run < tile.width) {
        const assetgen::Rgba next = assetgen::PixelAt(tile, x + run, y);
        if (next.r != colour.r || next.g != colour.g || next.b != colour.b || next.a != colour.a)
          break;
        ++run;
      }
      // Fully transparent runs write no rectangle, but x still moves past them below.
      if (colour.a != 0) {
        // Room for '#', six hex digits and the terminating null.
        char fill[8];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", colour.r, colour.g, colour.b);
        out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << run
            << "\" height=\"1\" fill=\"" << fill << '"';
        // SVG opacity runs from 0 to 1, so alpha 51 becomes 0.2; opaque runs leave the attribute
        // out.
        if (colour.a != 255) out << " fill-opacity=\"" << colour.a / 255.0 << '"';
        out << "/>\n";
      }
      x += run;
    }
  }
  out << "</svg>\n";
  // Buffered output can fail as late as the flush, so the stream is tested only after it. The open
  // is not tested separately, because its failure also leaves the stream in a failed state.
  out.flush();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// Exits with 2 for wrong usage and 1 when loading, drawing or writing throws. Icons written before
// a failure stay on disk.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <ship sprite .txt> <folder>\n", argv[0]);
    return 2;
  }
  try {
    const assetgen::Image ship = assetgen::CropToContent(assetgen::LoadSprite(argv[1]), 0);
    const assetgen::Image tile = DrawTile(ship);
    for (const int scale : IconScales) {
      const int size = TileSize * scale;
      assetgen::Image icon = assetgen::MakeImage(size, size);
      // Each size is enlarged from the same 32-pixel tile, not from the size before.
      assetgen::BlitScaled(icon, tile, 0, 0, scale, scale);
      const auto folder =
          std::filesystem::path(argv[2]) / (std::to_string(size) + "x" + std::to_string(size));
      std::filesystem::create_directories(folder);
      assetgen::WritePng(icon, folder / "ferrow.png");
    }
    const auto scalable = std::filesystem::path(argv[2]) / "scalable";
    std::filesystem::create_directories(scalable);
    // The tile goes in unscaled: its viewBox lets the viewer choose the size.
    WriteSvg(tile, scalable / "ferrow.svg");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ferrow icon: %s\n", error.what());
    return 1;
  }
  return 0;
}
