// Pixel-art sprites written as text: a palette, then a grid of one character per pixel.
//
//   # comment lines start with '#'
//   palette
//   . transparent
//   W ffffff          (hex RGB, optionally followed by an alpha 0..255)
//   g 808080 128
//   grid
//   ..WW..
//   .WggW.
//
// Every grid row must be as long as the first and use only palette characters.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "assets/generator/image.h"

namespace assetgen {

struct SpriteGrid {
  std::map<char, Rgba> palette;
  std::vector<std::string> rows;
};

// Throws std::runtime_error naming the source and line of the first fault.
SpriteGrid ParseSpriteGrid(std::string_view text, const std::string& sourceName);
Image SpriteToImage(const SpriteGrid& sprite);

std::string ReadTextFile(const std::filesystem::path& path);
Image LoadSprite(const std::filesystem::path& path);

}  // namespace assetgen
