#include "rules/hud.h"

#include <string>

#include "kit/kit.h"
#include "rules/damage.h"

namespace {

// At least eight digits, zero-filled on the left; longer numbers keep every digit.
// Made every frame, so without a string stream and its locale.
std::string ZeroFilled(int32_t value) {
  std::string digits = std::to_string(value);
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
  return digits;
}

unsigned int White() { return GetColor(255, 255, 255); }

}  // namespace

std::string HighScoreText(int32_t runScore, int32_t best) {
  return "HIGH SCORE: " + ZeroFilled(runScore >= best ? runScore : best);
}

std::string ScoreText(int32_t runScore) { return "SCORE     : " + ZeroFilled(runScore); }

void DrawScoreText(const HighScoreTable& table) {
  DrawFormatString(0, 16, White(), HighScoreText(score, table.Best()).c_str());
  DrawFormatString(0, 32, White(), ScoreText(score).c_str());
}
