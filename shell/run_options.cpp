#include "shell/run_options.h"

std::optional<RunOptions> ParseRunOptions(int argc, const char* const argv[]) {
  RunOptions options;
  bool modeGiven = false;
  bool fastGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h" || argument == "--version") {
      RunOptions printing;
      printing.mode = argument == "--version" ? RunMode::Version : RunMode::Help;
      return printing;
    }
    if (argument == "--fast" && !fastGiven) {
      fastGiven = true;
      continue;
    }
    if (argument == "--pixel-perfect" && !options.pixelPerfect) {
      options.pixelPerfect = true;
      continue;
    }
    const bool record = argument == "--record";
    if ((record || argument == "--replay") && !modeGiven && i + 1 < argc) {
      modeGiven = true;
      options.mode = record ? RunMode::Record : RunMode::Replay;
      options.file = argv[++i];
      if (options.file.empty()) return std::nullopt;
      continue;
    }
    return std::nullopt;
  }
  if (fastGiven && options.mode != RunMode::Replay) return std::nullopt;
  options.fast = fastGiven;
  return options;
}
