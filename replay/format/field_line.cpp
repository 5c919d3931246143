/*
 * Breaks a line of name=value words into owned strings and converts such values to numbers,
 * refusing any value that is not a number from end to end.
 */
#include "replay/format/field_line.h"

#include <charconv>

bool SplitFields(std::string_view line, std::vector<Field>& fields, std::string_view restField) {
  fields.clear();
  size_t position = 0;
  while (position < line.size()) {
    if (line[position] == ' ') {
      ++position;
      continue;
    }
    const size_t equals = line.find('=', position);
    const size_t space = line.find(' ', position);
    // The next '=' must come before the next space and after at least one character: "a b=1" and
    // "=1" fail, while "a=" gives an empty value. On failure, fields keeps the words split so far.
    if (equals == std::string_view::npos || (space != std::string_view::npos && space < equals) ||
        equals == position) {
      return false;
    }
    Field field;
    field.name = line.substr(position, equals - position);
    const bool rest = !restField.empty() && field.name == restField;
    const size_t end = rest || space == std::string_view::npos ? line.size() : space;
    field.value = line.substr(equals + 1, end - equals - 1);
    fields.push_back(std::move(field));
    position = end;
  }
  return true;
}

const std::string* FindField(const std::vector<Field>& fields, std::string_view name) {
  for (const Field& field : fields) {
    // Points into the vector, so it is valid only while fields is left unchanged.
    if (field.name == name) return &field.value;
  }
  return nullptr;
}

namespace {

template <typename Number>
bool ReadWhole(const std::string& value, Number& number, int base) {
  if (value.empty()) return false;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, number, base);
  // from_chars stops quietly at the first foreign character, so "12x" is caught only by comparing
  // stop with end.
  return error == std::errc() && stop == end;
}

}  // namespace

bool ReadNumber(const std::string& value, int64_t& number) { return ReadWhole(value, number, 10); }

bool ReadNumber(const std::string& value, int32_t& number) { return ReadWhole(value, number, 10); }

bool ReadHex(const std::string& value, uint64_t& number) {
  // The length limit also turns away longer values whose extra digits are leading zeros, which
  // would still fit.
  return value.size() <= 16 && ReadWhole(value, number, 16);
}
