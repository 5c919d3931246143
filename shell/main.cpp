#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "kit/kit_control.h"
#include "replay/kept_runs.h"
#include "rules/damage.h"
#include "shell/board_submit.h"
#include "shell/game.h"
#include "shell/help_text.h"
#include "shell/replay_run.h"
#include "shell/run_options.h"

int main(int argc, char* argv[]) try {
  const auto options = ParseRunOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "%s\nTry 'ferrow --help' for more.\n", RunUsage);
    return 2;
  }
  kit::SetPixelPerfect(options->pixelPerfect);
  switch (options->mode) {
    case RunMode::Help:
      std::fputs(HelpText, stdout);
      return 0;
    case RunMode::Version:
      std::fputs(VersionText, stdout);
      return 0;
    case RunMode::Record:
      return RecordGameToFile(options->file);
    case RunMode::Replay:
      return ReplayGameFromFile(options->file, options->fast,
                                {options->snapshotFolder, options->snapshotFrames});
    case RunMode::Submit:
      return StartSubmitter(options->boardUrl, options->name, options->file);
    case RunMode::Play:
      break;
  }
  // The page offers each finished run to the player to save.
  if (kit::RunsInBrowser()) {
    return PlayKeepingFinishedRuns([](const std::string& run) { kit::OfferRunToPage(run, score); });
  }
  // The desktop keeps them in the data folder. The copy comes at the start
  // screen's first poll, before the next run sets the score back to 0.
  return PlayKeepingFinishedRuns([](const std::string& run) { KeepFinishedRun(".", run, score); });
} catch (const std::bad_alloc&) {
  // Unwound to here, so the line can be printed. The program ends at once:
  // the kit's threads and the exit handlers may need memory there is none of.
  std::fputs("ferrow: out of memory\n", stderr);
  std::_Exit(-1 & 0xFF);
}
