#include "controls/key_config.h"

#include <istream>
#include <memory>
#include <sstream>
#include <string>

#include "kit/kit.h"
#include "world/settings_file.h"

namespace {

constexpr int32_t DefaultAttackUp = 1;
constexpr int32_t DefaultAttackDown = 3;
constexpr int32_t DefaultAttackLeft = 4;
constexpr int32_t DefaultAttackRight = 2;
constexpr int32_t DefaultPauseButton = 10;

void SetDefaultBindings(ControlState& controls) {
  controls.attackUp = DefaultAttackUp;
  controls.attackDown = DefaultAttackDown;
  controls.attackLeft = DefaultAttackLeft;
  controls.attackRight = DefaultAttackRight;
  controls.pauseButton = DefaultPauseButton;
  controls.attackAxisX = PadAxisRz;
  controls.attackAxisY = PadAxisZ;
  controls.useDirectInput = true;
}

int32_t AxisFromWord(const std::string& word) {
  if (word == "Rx" || word == "rx" || word == "RX") return PadAxisRx;
  if (word == "Ry" || word == "ry" || word == "RY") return PadAxisRy;
  if (word == "Rz" || word == "rz" || word == "RZ") return PadAxisRz;
  return PadAxisZ;
}

bool FlagFromWord(const std::string& word) {
  return !(word == "false" || word == "FALSE" || word == "False");
}

bool IsButtonNumber(int32_t button) { return button >= 1 && button <= 32; }

}  // namespace

void LoadKeyConfig(ControlState& controls) {
  const std::unique_ptr<std::istream> file = OpenRegularFile("key.ini");
  if (!file) {
    SetDefaultBindings(controls);
    WriteDefaultKeyConfig();
    return;
  }
  std::istream& in = *file;

  int32_t buttons[5] = {};
  bool allButtonsValid = true;
  for (int32_t& button : buttons) {
    if (!ReadSettingsNumber(in, button) || !IsButtonNumber(button)) allButtonsValid = false;
  }
  // Values are read by position: the names in front of each "=" are not compared.
  std::string word;
  ReadSettingsWord(in, word);
  const int32_t axisX = AxisFromWord(word);
  ReadSettingsWord(in, word);
  const int32_t axisY = AxisFromWord(word);
  ReadSettingsWord(in, word);
  const bool useDirectInput = FlagFromWord(word);

  if (!allButtonsValid) {
    SetDefaultBindings(controls);
    return;
  }
  controls.attackUp = buttons[0];
  controls.attackDown = buttons[1];
  controls.attackLeft = buttons[2];
  controls.attackRight = buttons[3];
  controls.pauseButton = buttons[4];
  controls.attackAxisX = axisX;
  controls.attackAxisY = axisY;
  controls.useDirectInput = useDirectInput;
}

void WriteDefaultKeyConfig() {
  std::ostringstream out;
  out << "ATTACK_UP=1\n";
  out << "ATTACK_DOWN=3\n";
  out << "ATTACK_LEFT=4\n";
  out << "ATTACK_RIGHT=2\n";
  out << "PAUSE=10\n";
  out << "ATTACK_X=RZ\n";
  out << "ATTACK_Y=Z\n";
  out << "USE_DIRECT_INPUT_FLAG=TRUE\n";
  SaveTextFile("key.ini", out.str());
}
