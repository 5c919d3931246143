#include "rules/hud.h"

#include <iomanip>
#include <sstream>

#include "kit/kit.h"
#include "rules/damage.h"

namespace {

// At least eight digits, zero-filled on the left; longer numbers keep every digit.
std::string ZeroFilled(int32_t value) {
  std::ostringstream digits;
  digits << std::setw(8) << std::setfill('0') << value;
  return digits.str();
}

unsigned int White() { return GetColor(255, 255, 255); }

}  // namespace

std::string HighScoreText(int32_t runScore, int32_t best) {
  std::ostringstream text;
  text << "HIGH SCORE: " << ZeroFilled(runScore >= best ? runScore : best);
  return text.str();
}

std::string ScoreText(int32_t runScore) {
  std::ostringstream text;
  text << "SCORE     : " << ZeroFilled(runScore);
  return text.str();
}

void DrawScoreText(const HighScoreTable& table) {
  DrawFormatString(0, 16, White(), HighScoreText(score, table.Best()).c_str());
  DrawFormatString(0, 32, White(), ScoreText(score).c_str());
}
