// Every 2-D picture of the game: sprites from their grids, the texts set in the
// pixel font, the studio logo, the title billboard and the explosion sheet.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "assets/generator/image.h"
#include "assets/generator/pixel_font.h"

namespace assetgen {

// A line of text coloured by a top-to-bottom ramp (one colour per glyph row),
// with a one-pixel outline and a drop shadow one pixel down and right.
struct TextStyle {
  std::vector<Rgba> ramp;
  Rgba outline{};
  Rgba shadow{};
};

Image StyledText(const PixelFont& font, std::string_view text, const TextStyle& style);

void MakePictures(const std::filesystem::path& sourceDir, const std::filesystem::path& gameDir);

}  // namespace assetgen
