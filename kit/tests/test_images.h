// Small pictures for the kit's tests, written as PNG files so that they are
// loaded through LoadGraph like the game's own.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace kit_test {

// Writes a width x height PNG whose pixel (x, y) is pixelAt(x, y), 0xAARRGGBB.
bool WritePng(const std::string& path, int width, int height,
              const std::function<uint32_t(int x, int y)>& pixelAt);

// A PNG of one colour.
bool WriteSolidPng(const std::string& path, int width, int height, uint32_t argb);

// The red, green and blue of a 0xAARRGGBB pixel.
struct Rgb {
  int r;
  int g;
  int b;
  bool operator==(const Rgb&) const = default;
};
void PrintTo(const Rgb& rgb, std::ostream* out);
Rgb RgbOf(uint32_t argb);
Rgb BackBufferRgb(int x, int y);

// Each channel within tolerance of the expected one.
bool Near(const Rgb& actual, const Rgb& expected, int tolerance = 1);

}  // namespace kit_test
