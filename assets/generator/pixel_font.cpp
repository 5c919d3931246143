/*
 * Turns a text description of a bitmap font into a glyph map, and stamps strings into
 * one-byte-per-pixel ink masks. LoadFont passes a file's text to ParseFont, which walks it line by
 * line, remembering the open glyph. RenderText sizes its mask through TextWidth, then copies glyph
 * cells from left to right, relying on rows that match the font's width and height. InkAt reads
 * the finished mask.
 */
#include "assets/generator/pixel_font.h"

#include <sstream>
#include <stdexcept>

#include "assets/generator/sprite_grid.h"

namespace assetgen {
namespace {

std::runtime_error FontError(const std::string& source, int line, const std::string& message) {
  return std::runtime_error(source + ":" + std::to_string(line) + ": " + message);
}

}  // namespace

PixelFont ParseFont(std::string_view text, const std::string& sourceName) {
  PixelFont font;
  std::istringstream lines{std::string(text)};
  std::string line;
  int lineNumber = 0;
  char current = 0;
  bool inGlyph = false;
  // A glyph with too few rows shows up only when it is closed, so the error carries the line of
  // the next glyph header, or the last line of the text. Before the first glyph this does nothing.
  auto finishGlyph = [&]() {
    if (inGlyph && static_cast<int>(font.glyphs[current].size()) != font.glyphHeight) {
      throw FontError(sourceName, lineNumber,
                      std::string("glyph '") + current + "' has " +
                          std::to_string(font.glyphs[current].size()) + " rows, expected " +
                          std::to_string(font.glyphHeight));
    }
  };
  while (std::getline(lines, line)) {
    ++lineNumber;
    // ReadTextFile keeps carriage returns, and one left here would make each pixel row a character
    // too long.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The space after '#' matters: a pixel row such as "#...#" starts with the same character and
    // must not be skipped.
    if (line.empty() || line == "#" || line.rfind("# ", 0) == 0) continue;
    if (line.rfind("size ", 0) == 0) {
      std::istringstream words(line.substr(5));
      if (!(words >> font.glyphWidth >> font.glyphHeight) || font.glyphWidth <= 0 ||
          font.glyphHeight <= 0) {
        throw FontError(sourceName, lineNumber, "size needs a width and a height");
      }
      continue;
    }
    if (line.rfind("glyph ", 0) == 0) {
      if (font.glyphWidth == 0) throw FontError(sourceName, lineNumber, "glyph before size");
      // Must run before current changes, because it checks the glyph that current still names.
      finishGlyph();
      const std::string name = line.substr(6);
      if (name == "space") {
        current = ' ';
      } else if (name.size() == 1) {
        current = name[0];
      } else {
        throw FontError(sourceName, lineNumber, "glyph name must be one character or 'space'");
      }
      if (font.glyphs.count(current) != 0) {
        throw FontError(sourceName, lineNumber, std::string("glyph '") + current + "' twice");
      }
      font.glyphs[current] = {};
      inGlyph = true;
      continue;
    }
    if (!inGlyph) throw FontError(sourceName, lineNumber, "pixel row outside a glyph");
    if (static_cast<int>(line.size()) != font.glyphWidth ||
        line.find_first_not_of("#.") != std::string::npos) {
      throw FontError(sourceName, lineNumber,
                      "glyph row must be " + std::to_string(font.glyphWidth) + " of '#' or '.'");
    }
    if (static_cast<int>(font.glyphs[current].size()) == font.glyphHeight) {
      throw FontError(sourceName, lineNumber, std::string("glyph '") + current + "' too tall");
    }
    font.glyphs[current].push_back(line);
  }
  // The last glyph has no header after it to close it.
  finishGlyph();
  if (font.glyphs.empty()) throw FontError(sourceName, lineNumber, "no glyphs");
  return font;
}

PixelFont LoadFont(const std::filesystem::path& path) {
  return ParseFont(ReadTextFile(path), path.filename().string());
}

int TextWidth(const PixelFont& font, std::string_view text, int spacing) {
  if (text.empty()) return 0;
  // Spacing goes between glyphs only: three 5-wide glyphs with spacing 1 take 3 * 6 - 1 = 17
  // pixels. Without the early return, empty text would give -1.
  return static_cast<int>(text.size()) * (font.glyphWidth + spacing) - spacing;
}

TextMask RenderText(const PixelFont& font, std::string_view text, int spacing) {
  TextMask mask;
  mask.width = TextWidth(font, text, spacing);
  mask.height = font.glyphHeight;
  mask.ink.assign(static_cast<size_t>(mask.width) * mask.height, 0);
  int penX = 0;
  for (char c : text) {
    const auto glyph = font.glyphs.find(c);
    if (glyph == font.glyphs.end()) {
      throw std::runtime_error(std::string("the font has no glyph '") + c + "'");
    }
    for (int y = 0; y < font.glyphHeight; ++y) {
      for (int x = 0; x < font.glyphWidth; ++x) {
        if (glyph->second[y][x] == '#')
          mask.ink[static_cast<size_t>(y) * mask.width + penX + x] = 1;
      }
    }
    penX += font.glyphWidth + spacing;
  }
  return mask;
}

// Outside the mask there is no ink, so StyledText can probe neighbours beyond the edges.
bool InkAt(const TextMask& mask, int x, int y) {
  if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) return false;
  return mask.ink[static_cast<size_t>(y) * mask.width + x] != 0;
}

}  // namespace assetgen
