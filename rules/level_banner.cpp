#include "rules/level_banner.h"

#include <sstream>

#include "kit/kit.h"

std::string LevelBannerText(int32_t level) {
  std::ostringstream text;
  text << "LEVEL " << level;
  return text.str();
}

void DrawLevelBanner(Progress& progress) {
  // The banner is also the clock of the level's opening: the wave script
  // releases the wave once this count has reached its end.
  if (progress.timer >= LevelOpeningFrames) {
    return;
  }
  const std::string text = LevelBannerText(progress.level);
  const int width = GetDrawStringWidth(text.c_str(), static_cast<int>(text.size()), FALSE);
  progress.timer += 1;
  DrawFormatString(ScreenWidth / 2 - width / 2, 232, GetColor(255, 255, 255), text.c_str());
}
