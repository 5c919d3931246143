/*
 * Parses sprites written as text and turns them into images. LoadSprite chains the steps:
 * ReadTextFile fetches the bytes, ParseSpriteGrid checks them and fills a palette and rows, and
 * SpriteToImage looks up each character's colour. The parser moves between sections on the words
 * "palette" and "grid", and stops at the first fault with an exception naming source and line.
 * ReadTextFile also serves the font loader.
 */
#include "assets/generator/sprite_grid.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace assetgen {
namespace {

std::runtime_error GridError(const std::string& source, int line, const std::string& message) {
  return std::runtime_error(source + ":" + std::to_string(line) + ": " + message);
}

Rgba ParsePaletteColour(const std::string& rest, const std::string& source, int line) {
  std::istringstream words(rest);
  std::string hex;
  words >> hex;
  if (hex == "transparent") return Rgba{0, 0, 0, 0};
  if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    throw GridError(source, line,
                    "colour must be six hex digits or 'transparent', got '" + hex + "'");
  }
  const unsigned long value = std::stoul(hex, nullptr, 16);
  int alpha = 255;
  // With nothing after the hex digits the read fails before touching alpha, which stays 255.
  if (words >> alpha) {
    if (alpha < 0 || alpha > 255) throw GridError(source, line, "alpha must be 0..255");
  }
  // Each cast keeps the low eight bits of the shifted value: ff8040 gives 255, 128, 64.
  return Rgba{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
              static_cast<uint8_t>(value), static_cast<uint8_t>(alpha)};
}

}  // namespace

SpriteGrid ParseSpriteGrid(std::string_view text, const std::string& sourceName) {
  enum class Section { None, Palette, Grid };
  SpriteGrid sprite;
  Section section = Section::None;
  std::istringstream lines{std::string(text)};
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Within the grid a line starting with '#' is checked as a row instead of being skipped.
    if (section != Section::Grid && (line.empty() || line[0] == '#')) continue;
    if (section == Section::Grid && line.empty()) continue;
    if (line == "palette") {
      section = Section::Palette;
      continue;
    }
    if (line == "grid") {
      // Rows are checked against the palette as they are read, so it must have entries by now.
      if (sprite.palette.empty())
        throw GridError(sourceName, lineNumber, "grid before any palette");
      section = Section::Grid;
      continue;
    }
    switch (section) {
      case Section::None:
        throw GridError(sourceName, lineNumber, "expected 'palette' first");
      case Section::Palette: {
        // The shortest line that passes has three characters: the key, a space and one character
        // of colour.
        if (line.size() < 3 || line[1] != ' ') {
          throw GridError(sourceName, lineNumber, "palette line must be '<char> <colour>'");
        }
        if (sprite.palette.count(line[0]) != 0) {
          throw GridError(sourceName, lineNumber,
                          std::string("palette char '") + line[0] + "' defined twice");
        }
        sprite.palette[line[0]] = ParsePaletteColour(line.substr(2), sourceName, lineNumber);
        break;
      }
      case Section::Grid: {
        // The first row sets the width for the rest.
        if (!sprite.rows.empty() && line.size() != sprite.rows.front().size()) {
          throw GridError(sourceName, lineNumber,
                          "ragged row: " + std::to_string(line.size()) + " pixels, expected " +
                              std::to_string(sprite.rows.front().size()));
        }
        // Checking here lets the error name the column, and spares SpriteToImage from meeting a
        // character without a colour.
        for (size_t column = 0; column < line.size(); ++column) {
          if (sprite.palette.count(line[column]) == 0) {
            throw GridError(sourceName, lineNumber,
                            std::string("unknown palette char '") + line[column] + "' in column " +
                                std::to_string(column + 1));
          }
        }
        sprite.rows.push_back(line);
        break;
      }
    }
  }
  // SpriteToImage takes the width from the first row, so a sprite without rows must not get
  // through.
  if (sprite.rows.empty()) throw GridError(sourceName, lineNumber, "no grid rows");
  return sprite;
}

// Needs at least one row and rows of equal length, as ParseSpriteGrid delivers. A character
// missing from the palette makes at() throw.
Image SpriteToImage(const SpriteGrid& sprite) {
  Image image =
      MakeImage(static_cast<int>(sprite.rows.front().size()), static_cast<int>(sprite.rows.size()));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      PixelAt(image, x, y) = sprite.palette.at(sprite.rows[y][x]);
    }
  }
  return image;
}

std::string ReadTextFile(const std::filesystem::path& path) {
  // Binary mode leaves line endings untouched, so the parsers strip '\r' themselves.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream content;
  // An empty file sets the fail bit on content here, but str() still returns an empty string.
  content << file.rdbuf();
  return content.str();
}

Image LoadSprite(const std::filesystem::path& path) {
  return SpriteToImage(ParseSpriteGrid(ReadTextFile(path), path.filename().string()));
}

}  // namespace assetgen
