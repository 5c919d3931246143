// The name a run is submitted under.
#pragma once

#include <string>

inline constexpr int MaxRunNameCharacters = 16;

// Trims spaces at both ends; the rest must be 1 to 16 printable characters of
// valid UTF-8 (no control characters). False with the reason otherwise.
bool CleanRunName(const std::string& given, std::string& name, std::string& reason);
