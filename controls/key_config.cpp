/*
 * Turns key.ini into the pad bindings of a ControlState and writes the default file when it cannot
 * be opened. The file is eight values in a fixed order: five buttons, two axes and a flag. They
 * are read into locals first and stored only if all five buttons are valid, so the record gets
 * either the whole file or the whole default set.
 */
#include "controls/key_config.h"

#include <istream>
#include <memory>
#include <sstream>
#include <string>

#include "kit/kit.h"
#include "world/settings_file.h"

namespace {

// The bindings of a missing or unreadable key.ini, and of the key.ini the
// game writes when there is none.
void SetDefaultBindings(ControlState& controls) {
  controls.attackUp = 1;
  controls.attackDown = 3;
  controls.attackLeft = 4;
  controls.attackRight = 2;
  controls.pauseButton = 10;
  controls.attackAxisX = PadAxisRz;
  controls.attackAxisY = PadAxisZ;
  controls.useDirectInput = true;
}

// Spells each axis in a form that AxisFromWord accepts, so a written file reads back the same.
const char* AxisWord(int32_t axis) {
  switch (axis) {
    case PadAxisRx:
      return "RX";
    case PadAxisRy:
      return "RY";
    case PadAxisRz:
      return "RZ";
    default:
      return "Z";
  }
}

// Only these spellings count: "rZ" or "RZ " with a trailing space falls through to Z.
int32_t AxisFromWord(const std::string& word) {
  if (word == "Rx" || word == "rx" || word == "RX") return PadAxisRx;
  if (word == "Ry" || word == "ry" || word == "RY") return PadAxisRy;
  if (word == "Rz" || word == "rz" || word == "RZ") return PadAxisRz;
  return PadAxisZ;
}

bool FlagFromWord(const std::string& word) {
  // Anything but the three spellings of false is true, including "0", "no" and an empty word.
  return !(word == "false" || word == "FALSE" || word == "False");
}

// The same range that ButtonDown in controls/sampling.cpp can look up.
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
    // A bad button does not end the loop; it makes the good axes and flag below be dropped as
    // well.
    if (!ReadSettingsNumber(in, button) || !IsButtonNumber(button)) allButtonsValid = false;
  }
  // Values are read by position: the names in front of each "=" are not compared.
  std::string word;
  // The one word variable serves all three reads: if the file ends early, the previous word
  // stands. A file ending after ATTACK_X=RZ gives RZ for both axes, and "RZ" as a flag is true.
  ReadSettingsWord(in, word);
  const int32_t axisX = AxisFromWord(word);
  ReadSettingsWord(in, word);
  const int32_t axisY = AxisFromWord(word);
  ReadSettingsWord(in, word);
  const bool useDirectInput = FlagFromWord(word);

  if (!allButtonsValid) {
    // Unlike a missing file, a bad one is left on disk as the player wrote it.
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
  ControlState defaults{};
  SetDefaultBindings(defaults);
  std::ostringstream out;
  // The order of these lines must match the reading order in LoadKeyConfig, which ignores the
  // names.
  out << "ATTACK_UP=" << defaults.attackUp << "\n";
  out << "ATTACK_DOWN=" << defaults.attackDown << "\n";
  out << "ATTACK_LEFT=" << defaults.attackLeft << "\n";
  out << "ATTACK_RIGHT=" << defaults.attackRight << "\n";
  out << "PAUSE=" << defaults.pauseButton << "\n";
  out << "ATTACK_X=" << AxisWord(defaults.attackAxisX) << "\n";
  out << "ATTACK_Y=" << AxisWord(defaults.attackAxisY) << "\n";
  out << "USE_DIRECT_INPUT_FLAG=" << (defaults.useDirectInput ? "TRUE" : "FALSE") << "\n";
  SaveTextFile("key.ini", out.str());
}
