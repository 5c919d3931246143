// A small bitmap font written as text, one grid of '#' and '.' per glyph (comment
// lines start with "# "):
//
//   size 5 7
//   glyph A
//   .###.
//   #...#
//   ...
//
// "glyph space" names the blank. Every glyph has exactly the declared size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

struct PixelFont {
  int glyphWidth = 0;
  int glyphHeight = 0;
  std::map<char, std::vector<std::string>> glyphs;
};

// Ink of a line of text: 1 where a glyph pixel is set.
struct TextMask {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> ink;
};

// Throws std::runtime_error naming the source and line of the first fault.
PixelFont ParseFont(std::string_view text, const std::string& sourceName);
PixelFont LoadFont(const std::filesystem::path& path);

int TextWidth(const PixelFont& font, std::string_view text, int spacing = 1);
// Throws std::runtime_error for a character the font does not have.
TextMask RenderText(const PixelFont& font, std::string_view text, int spacing = 1);
bool InkAt(const TextMask& mask, int x, int y);

}  // namespace assetgen
