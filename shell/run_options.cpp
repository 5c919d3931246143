/*
 * Walks the arguments once from left to right, each branch taking one option with its values. A
 * branch's condition also holds its limits, such as not given before and enough values left, so a
 * repeated or incomplete option matches no branch and ends at the refusal at the bottom of the
 * loop. Rules between options that may come in either order are checked after the loop.
 */
#include "shell/run_options.h"

#include <charconv>

namespace {

// "1,200,3000": frame numbers from 1, at least one.
bool ParseFrameList(const std::string& text, std::set<int64_t>& frames) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (true) {
    int64_t frame = 0;
    // Stops at the first character that is not a digit: "1,200" gives 1 with next on the comma. An
    // empty item, as in "1,", and a number too large for int64_t both fail here.
    const auto [next, failed] = std::from_chars(at, end, frame);
    if (failed != std::errc() || frame < 1) return false;
    // A set, so repeated numbers count once and their order does not matter.
    frames.insert(frame);
    if (next == end) return true;
    if (*next != ',') return false;
    at = next + 1;
  }
}

}  // namespace

std::optional<RunOptions> ParseRunOptions(int argc, const char* const argv[]) {
  RunOptions options;
  bool modeGiven = false;
  bool fastGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h" || argument == "--version") {
      // A fresh record, so options read earlier are dropped and later arguments are not looked at.
      // A bad argument before this one has already been refused.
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
    // Needs two more arguments; with --snapshots at index 3, argc must be at least 6.
    if (argument == "--snapshots" && options.snapshotFolder.empty() && i + 2 < argc) {
      if (!ParseFrameList(argv[i + 1], options.snapshotFrames)) return std::nullopt;
      options.snapshotFolder = argv[i + 2];
      if (options.snapshotFolder.empty()) return std::nullopt;
      i += 2;
      continue;
    }
    if (argument == "--submit" && !modeGiven && i + 1 < argc) {
      modeGiven = true;
      options.mode = RunMode::Submit;
      options.boardUrl = argv[++i];
      if (options.boardUrl.empty()) return std::nullopt;
      continue;
    }
    // Accepted only after --submit, since the mode must already be set.
    if (argument == "--name" && options.mode == RunMode::Submit && options.name.empty() &&
        i + 1 < argc) {
      options.name = argv[++i];
      if (options.name.empty()) return std::nullopt;
      continue;
    }
    // The run to send, after --submit URL.
    if (options.mode == RunMode::Submit && options.file.empty() && !argument.empty() &&
        argument[0] != '-') {
      options.file = argument;
      continue;
    }
    const bool record = argument == "--record";
    // modeGiven is shared with --submit, so a second mode of whichever kind is refused.
    if ((record || argument == "--replay") && !modeGiven && i + 1 < argc) {
      modeGiven = true;
      options.mode = record ? RunMode::Record : RunMode::Replay;
      options.file = argv[++i];
      if (options.file.empty()) return std::nullopt;
      continue;
    }
    return std::nullopt;
  }
  const bool snapshots = !options.snapshotFolder.empty();
  // Checked last so that --fast may stand before --replay.
  if ((fastGiven || snapshots) && options.mode != RunMode::Replay) return std::nullopt;
  options.fast = fastGiven;
  return options;
}
