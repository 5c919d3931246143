// A plain RGBA picture in memory, a few drawing helpers and the PNG writer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace assetgen {

struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // row by row from the top
};

Image MakeImage(int width, int height, Rgba fill = {});
bool InsideImage(const Image& image, int x, int y);
Rgba& PixelAt(Image& image, int x, int y);
const Rgba& PixelAt(const Image& image, int x, int y);

// Source-over blend of one pixel; points outside the image are ignored.
void BlendPixel(Image& image, int x, int y, Rgba colour);
// Adds colour channels (saturating), alpha taken as the larger of the two.
void AddPixel(Image& image, int x, int y, Rgba colour);

// Copies src enlarged by whole pixels (nearest neighbour) with its top-left at (x, y).
void BlitScaled(Image& dst, const Image& src, int x, int y, int scaleX, int scaleY);

// The smallest rectangle holding every pixel that is not fully transparent,
// with margin pixels around it.
Image CropToContent(const Image& image, int margin);

Rgba Mix(Rgba a, Rgba b, double t);

// Throws std::runtime_error when the file cannot be written.
void WritePng(const Image& image, const std::filesystem::path& path);

}  // namespace assetgen
