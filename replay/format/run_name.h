// The name a run is submitted under, as the board keeps and shows it. The
// page's name field and ferrow --submit apply the same rule, so that a name
// one of them takes is never one the board refuses.
#pragma once

#include <string>

inline constexpr int MaxRunNameCharacters = 16;

// NFC-normalises the name and trims every Unicode White_Space character at
// both ends; the rest must be 1 to 16 characters as a reader counts them
// (extended grapheme clusters), none of them a control, format (bidi
// controls, zero-width), private-use, unassigned, surrogate, or line or
// paragraph separator character. False with the reason otherwise.
bool CleanRunName(const std::string& given, std::string& name, std::string& reason);
