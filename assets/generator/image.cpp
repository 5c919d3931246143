/*
 * Keeps a picture as one flat vector of RGBA bytes and builds the pixel operations on it. PixelAt
 * indexes without a check, while BlendPixel and AddPixel test the point first, so drawing that may
 * cross the border belongs with those two. WritePng passes pointers into the same vector to
 * libpng, which relies on Rgba being four bytes in r, g, b, a order.
 */
#include "assets/generator/image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace assetgen {

Image MakeImage(int width, int height, Rgba fill) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * height, fill);
  return image;
}

bool InsideImage(const Image& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.width && y < image.height;
}

// The point must be inside the image. A wrong x can silently hit another row: at width 10, (12, 0)
// is the pixel (2, 1).
Rgba& PixelAt(Image& image, int x, int y) {
  return image.pixels[static_cast<size_t>(y) * image.width + x];
}

const Rgba& PixelAt(const Image& image, int x, int y) {
  return image.pixels[static_cast<size_t>(y) * image.width + x];
}

void BlendPixel(Image& image, int x, int y, Rgba colour) {
  // Leaving early on zero alpha also keeps outA above zero for the division below.
  if (!InsideImage(image, x, y) || colour.a == 0) return;
  Rgba& under = PixelAt(image, x, y);
  const double srcA = colour.a / 255.0;
  const double dstA = under.a / 255.0;
  const double outA = srcA + dstA * (1.0 - srcA);
  auto channel = [&](uint8_t src, uint8_t dst) {
    // Colours are stored without alpha multiplied in, so each side is weighted by its alpha and
    // the sum divided by the resulting one. White at alpha 128 over opaque black gives 128.
    const double value = (src * srcA + dst * dstA * (1.0 - srcA)) / outA;
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
  };
  under = Rgba{channel(colour.r, under.r), channel(colour.g, under.g), channel(colour.b, under.b),
               static_cast<uint8_t>(std::lround(outA * 255.0))};
}

void AddPixel(Image& image, int x, int y, Rgba colour) {
  if (!InsideImage(image, x, y)) return;
  Rgba& under = PixelAt(image, x, y);
  // The sum is formed as int, so 200 + 100 is capped at 255 instead of wrapping to 44.
  auto add = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::min(255, a + b)); };
  under = Rgba{add(under.r, colour.r), add(under.g, colour.g), add(under.b, colour.b),
               std::max(under.a, colour.a)};
}

void BlitScaled(Image& dst, const Image& src, int x, int y, int scaleX, int scaleY) {
  for (int sy = 0; sy < src.height; ++sy) {
    for (int sx = 0; sx < src.width; ++sx) {
      const Rgba colour = PixelAt(src, sx, sy);
      for (int dy = 0; dy < scaleY; ++dy) {
        for (int dx = 0; dx < scaleX; ++dx) {
          // Going through BlendPixel lets x and y be negative or the picture overhang, and
          // transparent source pixels leave dst as it was.
          BlendPixel(dst, x + sx * scaleX + dx, y + sy * scaleY + dy, colour);
        }
      }
    }
  }
}

Image CropToContent(const Image& image, int margin) {
  // The box starts inside out, so the first visible pixel sets all four sides, and right stays -1
  // if there is none.
  int left = image.width, top = image.height, right = -1, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (PixelAt(image, x, y).a == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // A fully transparent image gives one transparent pixel, without the margin, so the result is
  // never zero-sized.
  if (right < 0) return MakeImage(1, 1);
  // Content in columns 3 to 7 with a margin of 2 gives 5 + 4 = 9 columns, with the content
  // starting at column 2.
  Image cropped = MakeImage(right - left + 1 + 2 * margin, bottom - top + 1 + 2 * margin);
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      PixelAt(cropped, x - left + margin, y - top + margin) = PixelAt(image, x, y);
    }
  }
  return cropped;
}

// Gives a at t = 0 and b at t = 1, alpha included. A t outside that range extrapolates and is
// clamped per channel: 200 toward 100 at 0.25 gives 175.
Rgba Mix(Rgba a, Rgba b, double t) {
  auto lerp = [t](uint8_t from, uint8_t to) {
    return static_cast<uint8_t>(std::clamp(std::lround(from + (to - from) * t), 0L, 255L));
  };
  return Rgba{lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

namespace {

// Kept free of C++ objects: libpng reports errors by longjmp back to here.
bool WritePngRows(FILE* file, int width, int height, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // The jump target must be set before the calls below, since a libpng error in them resumes here
  // with a nonzero value. The file stays open, as the caller owns it.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void WritePng(const Image& image, const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  // Closes the file on every way out, including both throws. The folder has to exist first,
  // because fopen doesn't create it.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) throw std::runtime_error("cannot write " + path.string());
  std::vector<png_bytep> rows(image.height);
  for (int y = 0; y < image.height; ++y) {
    // The rows point into the image's own pixels, so nothing is copied. The cast is needed because
    // libpng's row type isn't const.
    rows[y] = reinterpret_cast<png_bytep>(
        const_cast<Rgba*>(image.pixels.data() + static_cast<size_t>(y) * image.width));
  }
  if (!WritePngRows(file.get(), image.width, image.height, rows.data())) {
    throw std::runtime_error("libpng failed writing " + path.string());
  }
}

}  // namespace assetgen
