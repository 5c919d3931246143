/*
 * Reads settings values in file order, each reader first skipping a label.
 */
#include "world/settings_file.h"

namespace {

void SkipLabel(std::istream& in) { in.ignore(SettingsLabelLimit, '='); }

}  // namespace

bool ReadSettingsNumber(std::istream& in, int32_t& value) {
  SkipLabel(in);
  // A failed parse can store 0 or a clamped limit here, so value is set only after success.
  int32_t read = 0;
  if (!(in >> read)) return false;
  value = read;
  return true;
}

void ReadSettingsWord(std::istream& in, std::string& word) {
  SkipLabel(in);
  if (std::getline(in, word) && !word.empty() && word.back() == '\r') word.pop_back();
}
