#include "controls/key_config.h"

#include <istream>
#include <memory>
#include <sstream>
#include <string>

#include "kit/kit.h"

namespace {

constexpr int32_t DefaultAttackUp = 1;
constexpr int32_t DefaultAttackDown = 3;
constexpr int32_t DefaultAttackLeft = 4;
constexpr int32_t DefaultAttackRight = 2;
constexpr int32_t DefaultPauseButton = 10;

// Names in front of each '=' are not compared: only the order of the values counts.
constexpr std::streamsize MaxSkipToValue = 100;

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

// Reads the next button number; false when the stream cannot give one.
bool ReadButton(std::istream& in, int32_t& button) {
  in.ignore(MaxSkipToValue, '=');
  int32_t value = 0;
  if (!(in >> value)) return false;
  button = value;
  return true;
}

// Reads the rest of the line after the next '='. When the stream cannot give
// a line, word keeps what was read last. A file saved with Windows line ends
// keeps its CR before each LF; it belongs to the line end, not to the word.
void ReadWord(std::istream& in, std::string& word) {
  in.ignore(MaxSkipToValue, '=');
  if (std::getline(in, word) && !word.empty() && word.back() == '\r') word.pop_back();
}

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
    if (!ReadButton(in, button) || !IsButtonNumber(button)) allButtonsValid = false;
  }
  std::string word;
  ReadWord(in, word);
  const int32_t axisX = AxisFromWord(word);
  ReadWord(in, word);
  const int32_t axisY = AxisFromWord(word);
  ReadWord(in, word);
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
