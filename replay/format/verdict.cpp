/*
 * Packs a verdict into one line of fields and unpacks it, leaving the outcome's part to the
 * summary line's own functions. The reason is free text, so it goes last and has its control
 * characters blanked.
 */
#include "replay/format/verdict.h"

#include <vector>

namespace {

const char* YesNo(bool value) { return value ? "yes" : "no"; }

bool ReadYesNo(const std::string* value, bool& flag) {
  if (value == nullptr || (*value != "yes" && *value != "no")) return false;
  flag = *value == "yes";
  return true;
}

}  // namespace

std::string WriteVerdict(const Verdict& verdict) {
  std::string reason = verdict.reason;
  for (char& c : reason) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 letters, from counting as negative and being
    // blanked.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return "verdict=" + std::to_string(VerdictVersion) + " played=" + YesNo(verdict.played) +
         " finished=" + YesNo(verdict.finished) + " seed=" + std::to_string(verdict.seed) + " " +
         SummaryLine(verdict.outcome) + " reason=" + reason;
}

bool ReadVerdict(const std::string& text, Verdict& verdict) {
  std::vector<Field> fields;
  if (!SplitFields(text.substr(0, text.find('\n')), fields, "reason")) return false;
  int32_t version = 0;
  if (fields.empty() || fields.front().name != "verdict" ||
      !ReadNumber(fields.front().value, version) || version != VerdictVersion) {
    return false;
  }
  // Filled apart from the caller's verdict, which changes only once every field has been read;
  // outcome.exitCode keeps its default of -1.
  Verdict read;
  const std::string* seed = FindField(fields, "seed");
  const std::string* reason = FindField(fields, "reason");
  if (!ReadYesNo(FindField(fields, "played"), read.played) ||
      !ReadYesNo(FindField(fields, "finished"), read.finished) || seed == nullptr ||
      !ReadNumber(*seed, read.seed) || reason == nullptr) {
    return false;
  }
  read.reason = *reason;
  if (!ReadSummaryFields(fields, read.outcome)) return false;
  verdict = read;
  return true;
}
