// How a played run ended, and the summary line ferrow --replay prints for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "replay/format/field_line.h"

struct RunOutcome {
  int exitCode = -1;
  int64_t frames = 0;
  int32_t level = 0;
  int32_t score = 0;
  int32_t lives = 0;
  // PlayStateChecksum of the play as the run left it.
  uint64_t checksum = 0;
};

// "frames=... level=... score=... lives=... checksum=<16 hex digits>". The
// stored replays' .summary files hold these lines: the form never changes.
std::string SummaryLine(const RunOutcome& outcome);
// The line read back (exitCode is left as it is); false when it is not one.
bool ReadSummaryLine(const std::string& line, RunOutcome& outcome);
// The same from fields already split (a verdict carries them).
bool ReadSummaryFields(const std::vector<Field>& fields, RunOutcome& outcome);
