// The two 3-D models: the ship's wireframe crystal (DirectX X text) and the
// story crawl (Metasequoia MQO text) with its texture.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "assets/generator/image.h"
#include "assets/generator/pixel_font.h"

namespace assetgen {

std::string ShipModelText();

// The story laid out line by line on the crawl's texture.
Image StoryTexture(const PixelFont& font, const std::vector<std::string>& lines);
std::string StoryModelText(const std::string& textureName, int textureHeight);

// Lines of the story file: '#' lines are comments, blank lines are kept as
// gaps between paragraphs. Throws when a line is too long for the crawl.
std::vector<std::string> ParseStory(const std::string& text, const std::string& sourceName);

void MakeModels(const std::filesystem::path& sourceDir, const std::filesystem::path& gameDir);

}  // namespace assetgen
