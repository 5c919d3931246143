// Reading the player's settings files (key.ini, config.ini, score.ini). They
// are read by position: each value is found by skipping at most 100
// characters to the next "=", and the names before it are not compared, so
// the files players already have are read as they always were. A label
// longer than that makes its value unreadable.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

inline constexpr std::streamsize SettingsLabelLimit = 100;

// The number after the next "=". False, with value untouched, when it cannot
// be read; a failed stream stays failed, so every later read fails too.
bool ReadSettingsNumber(std::istream& in, int32_t& value);

// The rest of the line after the next "=". A file saved with Windows line
// ends keeps its CR before each LF; it belongs to the line end, not to the
// word. When the stream cannot give a line, word keeps what was read last.
void ReadSettingsWord(std::istream& in, std::string& word);
