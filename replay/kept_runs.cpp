/*
 * Keeps finished runs as files whose names alone hold the ranking: there is no index, so the
 * folder is listed afresh each time a run is kept. A new run is written as the last run first,
 * then given a place among the best; the runs from that place on are renamed one place down before
 * its file is written.
 */
#include "replay/kept_runs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "replay/replay_files.h"

namespace fs = std::filesystem;

namespace {

struct KeptRun {
  int place = 0;
  int64_t score = 0;
  fs::path file;
};

fs::path BestRunPath(const fs::path& runs, int place, int64_t score) {
  return runs / ("best-" + std::to_string(place) + "-" + std::to_string(score) + ".ferrow-replay");
}

// best-P-SCORE.ferrow-replay, by place.
std::vector<KeptRun> BestRuns(const fs::path& runs) {
  std::vector<KeptRun> kept;
  std::error_code failed;
  for (const auto& entry : fs::directory_iterator(runs, failed)) {
    const std::string name = entry.path().filename().string();
    int place = 0;
    long long score = 0;
    char end[32] = {};
    // sscanf also accepts other spellings of the numbers, so the name is built again and compared:
    // best-01-500.ferrow-replay reads as place 1 but is passed over. The later rename thus meets
    // only names in the form BestRunPath makes.
    if (std::sscanf(name.c_str(), "best-%d-%lld.%31s", &place, &score, end) == 3 &&
        std::string(end) == "ferrow-replay" && place >= 1 && place <= KeptBestRuns &&
        entry.path() == BestRunPath(runs, place, score)) {
      kept.push_back({place, score, entry.path()});
    }
  }
  std::sort(kept.begin(), kept.end(),
            [](const KeptRun& a, const KeptRun& b) { return a.place < b.place; });
  return kept;
}

}  // namespace

std::string LastRunPath(const std::string& folder) {
  return (fs::path(folder) / KeptRunsFolder / "last.ferrow-replay").string();
}

bool KeepFinishedRun(const std::string& folder, const std::string& replay, int32_t score) {
  const fs::path runs = fs::path(folder) / KeptRunsFolder;
  std::error_code failed;
  fs::create_directories(runs, failed);
  std::string error;
  bool kept = WriteReplayFile(LastRunPath(folder), replay, error);

  // As the best scores take a run: before every kept one that is not better.
  std::vector<KeptRun> best = BestRuns(runs);
  // An equal score goes ahead of the older run. With 900, 500 and 300 kept, a new 500 takes place
  // 2, and the old 500 and 300 move to places 3 and 4.
  const auto at = std::find_if(best.begin(), best.end(),
                               [score](const KeptRun& run) { return run.score <= score; });
  const int place = static_cast<int>(at - best.begin()) + 1;
  if (place > KeptBestRuns) return kept;
  // From the bottom up, so no name is taken while it is still in use.
  for (auto run = best.rbegin(); run != best.rend() && run->place >= place; ++run) {
    if (run->place >= KeptBestRuns) {
      fs::remove(run->file, failed);
    } else {
      fs::rename(run->file, BestRunPath(runs, run->place + 1, run->score), failed);
    }
    if (failed) kept = false;
  }
  // The write stands before kept in the condition so that it is tried even after an earlier step
  // failed.
  return WriteReplayFile(BestRunPath(runs, place, score).string(), replay, error) && kept;
}
