/*
 * Trims a submitted name, then walks it one code point at a time, refusing it at the first
 * sequence that does not decode or print. The decoder's byte length moves the walk on, while the
 * limit counts code points. On failure the output name may already hold the trimmed text, so
 * callers must go by the result.
 */
#include "board/run_name.h"

#include <cstdint>

namespace {

// The code point starting at text[at], and its length in bytes; 0 bytes when
// the sequence is not valid UTF-8 (overlong forms and surrogates included).
int DecodeCodePoint(const std::string& text, size_t at, uint32_t& point) {
  const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t first = byte(at);
  int length = 0;
  if (first < 0x80) {
    point = first;
    return 1;
  }
  if ((first & 0xE0) == 0xC0) {
    length = 2;
    point = first & 0x1F;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3;
    point = first & 0x0F;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4;
    point = first & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    point = (point << 6) | (byte(at + i) & 0x3F);
  }
  // Indexed by length: C0 AF decodes to 0x2F, below the 0x80 that two bytes must reach, so it is
  // refused as overlong.
  constexpr uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < Smallest[length] || point > 0x10FFFF) return 0;
  if (point >= 0xD800 && point <= 0xDFFF) return 0;
  return length;
}

bool Printable(uint32_t point) {
  return point >= 0x20 && point != 0x7F && !(point >= 0x80 && point < 0xA0);
}

}  // namespace

bool CleanRunName(const std::string& given, std::string& name, std::string& reason) {
  const size_t first = given.find_first_not_of(' ');
  if (first == std::string::npos) {
    reason = "a run needs a name of 1 to 16 characters";
    return false;
  }
  // Cannot be npos here, since first found a character other than a space.
  const size_t last = given.find_last_not_of(' ');
  name = given.substr(first, last - first + 1);
  int characters = 0;
  for (size_t at = 0; at < name.size();) {
    uint32_t point = 0;
    const int length = DecodeCodePoint(name, at, point);
    if (length == 0) {
      reason = "the name is not valid UTF-8";
      return false;
    }
    if (!Printable(point)) {
      reason = "the name holds a character that cannot be printed";
      return false;
    }
    at += length;
    ++characters;
  }
  if (characters > MaxRunNameCharacters) {
    reason = "the name is longer than 16 characters";
    return false;
  }
  return true;
}
