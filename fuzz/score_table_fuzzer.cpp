// score.ini: whatever the bytes, the table holds exactly ten entries, largest
// first, and a damaged file is never rewritten by reading it.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_targets.h"
#include "fuzz/fuzz_workdir.h"
#include "rules/high_score_table.h"

namespace fuzz {

bool ScoreTableHolds(const uint8_t* data, size_t size) {
  fuzz::WriteInputFile("score.ini", data, size);
  HighScoreTable table;
  table.Load();
  const auto& entries = table.Entries();
  if (entries.size() != 10) return false;
  int64_t previous = INT64_MAX;
  for (int32_t entry : entries) {
    if (entry > previous) return false;
    previous = entry;
  }
  if (table.Best() != entries.front()) return false;
  table.Add(static_cast<int32_t>(size));
  if (entries.size() != 11 || table.Best() < static_cast<int32_t>(size)) return false;

  return fuzz::FileStillHolds("score.ini", data, size);
}

}  // namespace fuzz

#ifndef FERROW_FUZZ_REPLAY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterPrivateDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::ScoreTableHolds(data, size)) std::abort();
  return 0;
}
#endif
