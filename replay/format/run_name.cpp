/*
 * Checks a name given as UTF-8 bytes and gives back its tidy form. The bytes are decoded to code
 * points, composed by utf8proc, decoded again and trimmed; then each remaining point is vetted,
 * counted and encoded into the result. Composition comes before counting and output, so two
 * spellings of one accented letter end as the same bytes.
 */
#include "replay/format/run_name.h"

#include <utf8proc.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Unicode's White_Space property, a set fixed since Unicode 4.1 (utf8proc
// gives categories, not this property).
bool WhiteSpace(utf8proc_int32_t point) {
  return (point >= 0x09 && point <= 0x0D) || point == 0x20 || point == 0x85 || point == 0xA0 ||
         point == 0x1680 || (point >= 0x2000 && point <= 0x200A) || point == 0x2028 ||
         point == 0x2029 || point == 0x202F || point == 0x205F || point == 0x3000;
}

// Characters that show nothing, show something else, or move the text
// around them.
bool Hidden(utf8proc_int32_t point) {
  // Space separators such as U+0020 fall to the default and may stand inside a name. A tab is
  // category CC, so it is trimmed at either end but refused in the middle.
  switch (utf8proc_category(point)) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CO:
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return true;
    default:
      return false;
  }
}

// The code points of text; false when it is not valid UTF-8.
bool Decode(const std::string& text, std::vector<utf8proc_int32_t>& points) {
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  for (size_t at = 0; at < text.size();) {
    utf8proc_int32_t point = 0;
    const utf8proc_ssize_t length =
        utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &point);
    // A negative length marks malformed bytes; refusing 0 as well means at moves forward on each
    // round.
    if (length <= 0) return false;
    points.push_back(point);
    at += static_cast<size_t>(length);
  }
  return true;
}

}  // namespace

bool CleanRunName(const std::string& given, std::string& name, std::string& reason) {
  std::vector<utf8proc_int32_t> points;
  if (!Decode(given, points)) {
    reason = "the name is not valid UTF-8";
    return false;
  }
  // NFC, so that one name has one spelling.
  utf8proc_uint8_t* composed = nullptr;
  const utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(given.data()),
                   static_cast<utf8proc_ssize_t>(given.size()), &composed,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (length < 0) {
    reason = "the name is not valid UTF-8";
    return false;
  }
  // utf8proc_map allocates its result with malloc, so the text is copied out here before free
  // releases it.
  const std::string normalised(reinterpret_cast<const char*>(composed),
                               static_cast<size_t>(length));
  std::free(composed);
  // Decode appends, so the points of the uncomposed text must go first.
  points.clear();
  Decode(normalised, points);
  size_t first = 0;
  size_t end = points.size();
  while (first < end && WhiteSpace(points[first])) ++first;
  while (end > first && WhiteSpace(points[end - 1])) --end;
  // Holds for empty input as well as for nothing but white space.
  if (first == end) {
    reason = "a run needs a name of 1 to 16 characters";
    return false;
  }
  int characters = 0;
  // The state starts at 0 and carries over from pair to pair. Four regional indicators in a row
  // break only between the second and the third, so they count as two characters.
  utf8proc_int32_t state = 0;
  name.clear();
  for (size_t at = first; at < end; ++at) {
    if (Hidden(points[at])) {
      reason = "the name holds a character that cannot be printed";
      return false;
    }
    if (at == first || utf8proc_grapheme_break_stateful(points[at - 1], points[at], &state))
      ++characters;
    utf8proc_uint8_t bytes[4];
    name.append(reinterpret_cast<const char*>(bytes),
                static_cast<size_t>(utf8proc_encode_char(points[at], bytes)));
  }
  if (characters > MaxRunNameCharacters) {
    reason = "the name is longer than 16 characters";
    return false;
  }
  return true;
}
