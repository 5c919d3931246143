/*
 * Turns a run's outcome into one line of name=value fields and reads it back, looking fields up by
 * name rather than by position.
 */
#include "replay/format/run_outcome.h"

#include <cinttypes>
#include <cstdio>

std::string SummaryLine(const RunOutcome& outcome) {
  // The longest line takes 107 characters: 27 for frames, 18 each for level, score and lives, and
  // 26 for the checksum. That and the terminator fit.
  char line[160];
  std::snprintf(line, sizeof line,
                "frames=%" PRId64 " level=%" PRId32 " score=%" PRId32 " lives=%" PRId32
                " checksum=%016" PRIx64,
                outcome.frames, outcome.level, outcome.score, outcome.lives, outcome.checksum);
  return line;
}

bool ReadSummaryLine(const std::string& line, RunOutcome& outcome) {
  std::vector<Field> fields;
  return SplitFields(line.substr(0, line.find('\n')), fields) && ReadSummaryFields(fields, outcome);
}

bool ReadSummaryFields(const std::vector<Field>& fields, RunOutcome& outcome) {
  const std::string* frames = FindField(fields, "frames");
  const std::string* level = FindField(fields, "level");
  const std::string* score = FindField(fields, "score");
  const std::string* lives = FindField(fields, "lives");
  const std::string* checksum = FindField(fields, "checksum");
  // Reading into a copy keeps exitCode and leaves outcome untouched when a field is missing or
  // malformed.
  RunOutcome read = outcome;
  if (frames == nullptr || level == nullptr || score == nullptr || lives == nullptr ||
      checksum == nullptr || !ReadNumber(*frames, read.frames) || !ReadNumber(*level, read.level) ||
      !ReadNumber(*score, read.score) || !ReadNumber(*lives, read.lives) ||
      !ReadHex(*checksum, read.checksum)) {
    return false;
  }
  outcome = read;
  return true;
}
