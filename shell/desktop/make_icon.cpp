// Makes the desktop icon from the ship's own sprite: the pod on a dark tile
// with a few stars, drawn once at 32 x 32 and enlarged by whole pixels.
//   ferrow_make_icon <ship sprite .txt> <folder>   writes <folder>/<N>x<N>/ferrow.png
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "assets/generator/image.h"
#include "assets/generator/sprite_grid.h"

namespace {

constexpr int TileSize = 32;
constexpr int CornerRadius = 4;
constexpr int IconScales[] = {1, 2, 4, 8};

constexpr assetgen::Rgba Space{10, 14, 36, 255};
constexpr assetgen::Rgba Star{200, 210, 255, 255};
constexpr assetgen::Rgba FaintStar{90, 100, 150, 255};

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
  const int left = (TileSize - ship.width) / 2;
  const int top = (TileSize - ship.height) / 2;
  for (int y = 0; y < ship.height; ++y) {
    for (int x = 0; x < ship.width; ++x) {
      assetgen::BlendPixel(tile, left + x, top + y, assetgen::PixelAt(ship, x, y));
    }
  }
  return tile;
}

}  // namespace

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
      assetgen::BlitScaled(icon, tile, 0, 0, scale, scale);
      const auto folder =
          std::filesystem::path(argv[2]) / (std::to_string(size) + "x" + std::to_string(size));
      std::filesystem::create_directories(folder);
      assetgen::WritePng(icon, folder / "ferrow.png");
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ferrow icon: %s\n", error.what());
    return 1;
  }
  return 0;
}
