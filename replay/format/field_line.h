// A line of space-separated name=value fields: the form of the summary line
// and of the verifier's verdict.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Field {
  std::string name;
  std::string value;
};

// Splits line into its fields. The field named restField, when it comes,
// takes the rest of the line, spaces and all. False when a word is not name=value.
bool SplitFields(std::string_view line, std::vector<Field>& fields,
                 std::string_view restField = {});

// The value of the first field named name, or nullptr.
const std::string* FindField(const std::vector<Field>& fields, std::string_view name);

// Whole-value numbers: false when value is empty, has anything beyond the
// number, or does not fit.
bool ReadNumber(const std::string& value, int64_t& number);
bool ReadNumber(const std::string& value, int32_t& number);
// Sixteen hexadecimal digits at most.
bool ReadHex(const std::string& value, uint64_t& number);
