#include <cstdio>

#include "shell/game.h"
#include "shell/replay_run.h"
#include "shell/run_options.h"

int main(int argc, char* argv[]) {
  const auto options = ParseRunOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "%s\n", RunUsage);
    return 2;
  }
  switch (options->mode) {
    case RunMode::Record:
      return RecordGameToFile(options->file);
    case RunMode::Replay:
      return ReplayGameFromFile(options->file, options->fast);
    case RunMode::Play:
      break;
  }
  return RunGame();
}
