#include "assets/generator/pictures.h"

#include <algorithm>
#include <string>

#include "assets/generator/explosion.h"
#include "assets/generator/sprite_grid.h"

namespace assetgen {
namespace {

std::vector<Rgba> Ramp(std::initializer_list<Rgba> stops, int length) {
  const std::vector<Rgba> colours(stops);
  std::vector<Rgba> ramp;
  for (int i = 0; i < length; ++i) {
    const double t =
        length == 1 ? 0.0 : static_cast<double>(i) * (colours.size() - 1) / (length - 1);
    const size_t index = std::min(static_cast<size_t>(t), colours.size() - 2);
    ramp.push_back(Mix(colours[index], colours[index + 1], t - index));
  }
  return ramp;
}

// Gold to ember: the title's colours.
TextStyle TitleStyle(int rows) {
  return TextStyle{Ramp({{255, 250, 200, 255}, {255, 200, 60, 255}, {230, 110, 20, 255}}, rows),
                   {70, 25, 5, 255},
                   {20, 8, 30, 255}};
}

TextStyle PromptStyle(int rows) {
  return TextStyle{
      Ramp({{255, 255, 255, 255}, {170, 230, 255, 255}}, rows), {10, 30, 70, 255}, {0, 0, 0, 160}};
}

TextStyle WarningStyle(int rows) {
  return TextStyle{Ramp({{255, 240, 220, 255}, {255, 120, 60, 255}, {200, 30, 40, 255}}, rows),
                   {50, 0, 10, 255},
                   {0, 0, 0, 180}};
}

// Each pixel made a block of scale x scale pixels.
Image Enlarged(const Image& image, int scale) {
  Image big = MakeImage(image.width * scale, image.height * scale);
  BlitScaled(big, image, 0, 0, scale, scale);
  return big;
}

// The studio mark above its name, on a clear background.
Image StudioLogo(const std::filesystem::path& sourceDir, const PixelFont& font) {
  const Image mark = LoadSprite(sourceDir / "sprites" / "logo_mark.txt");
  const Image name = StyledText(
      font, "LANTERNFISH",
      TextStyle{Ramp({{255, 245, 210, 255}, {255, 190, 90, 255}, {220, 120, 40, 255}}, 7),
                {40, 20, 10, 255},
                {0, 0, 0, 0}});
  const Image works = StyledText(
      font, "- WORKS -",
      TextStyle{Ramp({{150, 210, 230, 255}, {80, 150, 200, 255}}, 7), {10, 20, 40, 255}, {}});
  Image logo = MakeImage(400, 280);
  const int markScale = 5, nameScale = 4, worksScale = 3;
  const int nameTop = 8 + mark.height * markScale + 10;
  const int worksTop = nameTop + name.height * nameScale + 8;
  BlitScaled(logo, mark, (logo.width - mark.width * markScale) / 2, 8, markScale, markScale);
  BlitScaled(logo, name, (logo.width - name.width * nameScale) / 2, nameTop, nameScale, nameScale);
  BlitScaled(logo, works, (logo.width - works.width * worksScale) / 2, worksTop, worksScale,
             worksScale);
  return CropToContent(logo, 4);
}

// The card that flies into the depth as the story begins.
Image TitleBillboard(const PixelFont& font) {
  const Image title = StyledText(font, "FERROW", TitleStyle(font.glyphHeight));
  const Image subtitle = StyledText(
      font, "THE LAST BEACON",
      TextStyle{Ramp({{255, 240, 190, 255}, {230, 170, 70, 255}}, 7), {40, 20, 5, 255}, {}});
  Image card = MakeImage(512, 160);
  // At its first frame the card stands at the screen's depth, 1024 units wide for
  // its 512 pixels: the title is kept within the middle 320 so it starts whole.
  const int titleScale = 8;
  BlitScaled(card, title, (card.width - title.width * titleScale) / 2, 8, titleScale, titleScale);
  BlitScaled(card, subtitle, (card.width - subtitle.width * 2) / 2,
             8 + title.height * titleScale + 10, 2, 2);
  return card;
}

}  // namespace

Image StyledText(const PixelFont& font, std::string_view text, const TextStyle& style) {
  const TextMask mask = RenderText(font, text);
  // One pixel of outline on every side, and one more right and below for the shadow.
  Image image = MakeImage(mask.width + 3, mask.height + 3);
  auto nearInk = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (InkAt(mask, x + dx, y + dy)) return true;
      }
    }
    return false;
  };
  for (int y = -1; y <= mask.height + 1; ++y) {
    for (int x = -1; x <= mask.width + 1; ++x) {
      if (nearInk(x - 1, y - 1)) BlendPixel(image, x + 2, y + 2, style.shadow);
    }
  }
  for (int y = -1; y <= mask.height; ++y) {
    for (int x = -1; x <= mask.width; ++x) {
      if (nearInk(x, y)) PixelAt(image, x + 1, y + 1) = style.outline;
    }
  }
  for (int y = 0; y < mask.height; ++y) {
    const Rgba colour = style.ramp[std::min<size_t>(y, style.ramp.size() - 1)];
    for (int x = 0; x < mask.width; ++x) {
      if (InkAt(mask, x, y)) PixelAt(image, x + 1, y + 1) = colour;
    }
  }
  if (style.outline.a == 0 && style.shadow.a == 0) return CropToContent(image, 0);
  return image;
}

void MakePictures(const std::filesystem::path& sourceDir, const std::filesystem::path& gameDir) {
  const std::filesystem::path img = gameDir / "img";
  const std::filesystem::path sprites = sourceDir / "sprites";
  for (const char* name : {"enemy_00", "enemy_01", "enemy_02", "enemy_03", "spider", "bullet",
                           "shot", "player", "shot_power"}) {
    WritePng(LoadSprite(sprites / (std::string(name) + ".txt")),
             img / (std::string(name) + ".png"));
  }

  const PixelFont font = LoadFont(sourceDir / "font" / "font5x7.txt");
  WritePng(StyledText(font, "FERROW", TitleStyle(font.glyphHeight)), img / "title.png");
  WritePng(StyledText(font, "PRESS ANY KEY", PromptStyle(font.glyphHeight)),
           img / "press_any_key.png");
  // Pause and game over are drawn twice enlarged like the prompt, but they
  // stand alone in the middle of the screen, so their letters are doubled again.
  WritePng(Enlarged(StyledText(font, "PAUSE", PromptStyle(font.glyphHeight)), 2),
           img / "pause.png");
  WritePng(Enlarged(StyledText(font, "GAME OVER", WarningStyle(font.glyphHeight)), 2),
           img / "gameover.png");
  WritePng(StudioLogo(sourceDir, font), img / "logo.png");
  WritePng(TitleBillboard(font), img / "title_sw.png");
  WritePng(MakeExplosionSheet(), img / "explode.png");
}

}  // namespace assetgen
