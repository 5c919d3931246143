/*
 * Runs the game through RunGame with an input source that either records the devices or feeds back
 * a recording. Both ways set the same things before the run: the input source, the arithmetic of
 * the replay's version and the random seed, for a replay repeats its run only if all three agree.
 * These settings are global to the process and the input sources are locals, so each run puts the
 * globals back before it returns. The entry points around them deal with files, the private
 * directory, messages and exit codes.
 */
#include "shell/replay_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "enemies/progress.h"
#include "kit/kit.h"
#include "player/ship.h"
#include "replay/play_checksum.h"
#include "replay/replay_files.h"
#include "replay/replay_sources.h"
#include "rules/damage.h"
#include "shell/game.h"
#include "shell/screens.h"
#include "world/play_math.h"

namespace fs = std::filesystem;

namespace {

// Fills outcome from the play as the frame loop left it.
std::function<void()> OutcomeCapture(RunOutcome& outcome) {
  // Holds outcome by reference, so the RunOutcome must outlive the RunGame call. It has to run
  // while the play state is still published; with a null pointer, level or lives is recorded as 0.
  return [&outcome] {
    outcome.frames = kit::PresentedFrameCount();
    outcome.level = gameProgress != nullptr ? gameProgress->level : 0;
    outcome.score = score;
    outcome.lives = playerShip != nullptr ? playerShip->life : 0;
    outcome.checksum = PlayStateChecksum(playerShip, gameProgress);
  };
}

// A variable that is set but empty counts as no display.
bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

int32_t SeedFromClock() {
  const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  const auto bits = static_cast<uint64_t>(ticks);
  // Folds the high half of the clock onto the low half, so both influence the seed:
  // 0x0000000100000003 becomes 3 ^ 1 = 2. The unsigned type keeps the shift from dragging in a
  // sign.
  return static_cast<int32_t>(static_cast<uint32_t>(bits ^ (bits >> 32)));
}

std::string SnapshotPath(const std::string& folder, int64_t frame) {
  // Frame 1200 becomes frame-001200.png. Numbers beyond six digits simply grow longer, and even
  // the longest int64_t fits in the 32 bytes.
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06" PRId64 ".png", frame);
  return (fs::path(folder) / name).string();
}

// Saves the pictures of the asked-for frames as they are presented.
void WatchFramesForSnapshots(const FrameSnapshots& snapshots, bool& allSaved) {
  allSaved = true;
  if (snapshots.frames.empty()) return;
  std::error_code failed;
  // The error is not looked at here: a folder that could not be made shows up as a failed save,
  // which clears allSaved.
  fs::create_directories(snapshots.folder, failed);
  // The watcher keeps references to snapshots and allSaved, so it must be removed before either
  // goes away; PlayBack does so right after the run.
  kit::SetFrameWatcher([&snapshots, &allSaved](int64_t frame) {
    if (snapshots.frames.count(frame) == 0) return;
    if (!kit::SaveBackBufferPng(SnapshotPath(snapshots.folder, frame).c_str())) allSaved = false;
  });
}

struct PlaybackResult {
  RunOutcome outcome;
  bool complete = false;
  std::string failure;
};

// Each call builds a new PlaybackInput, so a second attempt after a failed start begins again at
// the first recorded input.
PlaybackResult PlayBack(const LoadedReplay& replay, bool headless, bool fast,
                        const FrameSnapshots& snapshots) {
  kit::StartOptions options;
  options.headless = headless;
  // Fast playback is silent even with a window.
  options.silent = headless || fast;
  kit::SetStartOptions(options);
  kit::SetFramePacing(!fast);

  PlaybackResult result;
  // The viewer can stop it: a closed window, or Ctrl-C, which SDL turns into a quit.
  PlaybackInput playback(replay, true);
  kit::SetInputSource(&playback);
  bool snapshotsSaved = true;
  WatchFramesForSnapshots(snapshots, snapshotsSaved);
  PlayAsRecordedIn(replay.header.formatVersion);
  SRand(replay.header.seed);
  // The capture fills the other fields of the same outcome during the call; the exit code is
  // stored when it returns.
  result.outcome.exitCode = RunGame(OutcomeCapture(result.outcome));
  PlayAsRecordedIn(ReplayFormatVersion);
  kit::SetFrameWatcher({});
  // playback is a local, so the kit must let go of it before this function ends.
  kit::SetInputSource(nullptr);
  result.complete = PlaybackComplete(playback);
  result.failure = playback.failure;
  // A picture that could not be saved fails an otherwise complete playback, but does not replace
  // the reason of one that had already failed.
  if (result.complete && !snapshotsSaved) {
    result.complete = false;
    result.failure = "cannot save the frames' pictures in " + snapshots.folder;
  }
  return result;
}

void Complain(const std::string& message) { std::fprintf(stderr, "ferrow: %s\n", message.c_str()); }

}  // namespace

// A version equal to FirstVersionWithPortableArithmetic already counts as new. The choice stays in
// force until the next call, hence the second call after each run.
void PlayAsRecordedIn(uint32_t formatVersion) {
  const bool older = formatVersion < FirstVersionWithPortableArithmetic;
  UsePlayArithmetic(older ? PlayArithmetic::CLibrary : PlayArithmetic::Portable);
  KeepStartScreenGoingAfterClose(older);
}

std::string RecordRun(kit::InputSource& devices, const ReplayHeader& header, RunOutcome& outcome,
                      const std::function<void(const std::string&)>& keepFinishedRun) {
  ReplayEncoder encoder;
  StartReplay(encoder, header);
  // The recorder writes into encoder while the game runs, so the replay's start must already be
  // there.
  RecordingInput recorder(devices, encoder, header.checkInterval);
  kit::SetInputSource(&recorder);
  PlayAsRecordedIn(header.formatVersion);
  SRand(header.seed);
  std::function<void()> runFinished;
  if (keepFinishedRun) {
    // Only asks for the copy: the recorder hands it over at its next poll. Both references stay
    // valid because RunGame returns before this function does.
    runFinished = [&recorder, &keepFinishedRun] {
      recorder.CopyClosingAtNextPoll(keepFinishedRun);
    };
  }
  outcome.exitCode = RunGame(OutcomeCapture(outcome), runFinished);
  PlayAsRecordedIn(ReplayFormatVersion);
  kit::SetInputSource(nullptr);
  // The kit did not start, so there is no run to keep; callers tell this from outcome.exitCode,
  // not from the empty string.
  if (outcome.exitCode == -1) return {};
  FinishReplay(encoder);
  return encoder.bytes;
}

namespace {

// Whether the replay could be saved at path: asked before the run, so that a
// long game is not played for nothing, and without making or changing a file.
bool ReplayFileWritable(const std::string& path) {
  std::error_code failed;
  // Follows links and tolerates a last part that does not exist yet, so the checks below look at
  // the real target.
  const fs::path file = fs::weakly_canonical(path, failed);
  if (failed) return false;
  if (fs::exists(file, failed)) {
    // An existing file must be readable and writable and not a directory. AT_EACCESS asks for the
    // effective user, whose rights count when the file is opened.
    return !fs::is_directory(file, failed) &&
           ::faccessat(AT_FDCWD, file.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
  }
  // A bare name that does not exist yet can stay without a parent, and then means the current
  // folder. Making a file needs both write and search permission there; a missing folder fails the
  // check as well.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace

int RecordGameToFile(const std::string& path) {
  // Find out before the run, not after it, whether the file can be written.
  if (!ReplayFileWritable(path)) {
    Complain("cannot write the replay file " + path);
    return 1;
  }
  std::string error;
  ReplayHeader header;
  header.seed = SeedFromClock();
  if (!CaptureSettings(header, error)) {
    Complain(error);
    return 1;
  }
  RunOutcome outcome;
  const std::string bytes = RecordRun(kit::DeviceInput(), header, outcome);
  // Nothing is written when the kit could not start, so an existing replay at path stays as it
  // was.
  if (outcome.exitCode == -1) return -1;
  if (!WriteReplayFile(path, bytes, error)) {
    Complain(error);
    return 1;
  }
  std::printf("%s\n", SummaryLine(outcome).c_str());
  return outcome.exitCode;
}

int PlayKeepingFinishedRuns(const std::function<void(const std::string&)>& keep) {
  ReplayHeader header;
  header.seed = SeedFromClock();
  std::string error;
  if (!CaptureSettings(header, error)) {
    // The game is played all the same; only its runs cannot be kept.
    Complain(error);
    return RunGame();
  }
  RunOutcome outcome;
  // The returned bytes are dropped on purpose: keep has received each finished run during play.
  RecordRun(kit::DeviceInput(), header, outcome, keep);
  return outcome.exitCode;
}

int ReplayGameFromFile(const std::string& path, bool fast, const FrameSnapshots& snapshots) {
  LoadedReplay replay;
  std::string error;
  if (!LoadReplay(path, replay, error)) {
    Complain(error);
    return 1;
  }
  if (kit::RunsInBrowser() && replay.header.formatVersion < FirstVersionWithPortableArithmetic) {
    Complain("this run was recorded in replay version " +
             std::to_string(replay.header.formatVersion) +
             ", with the arithmetic of the desktop game alone: watch it with ferrow --replay");
    return 1;
  }
  PrivateGameDirectory directory;
  if (!EnterPrivateGameDirectory(replay.header, directory, error)) {
    Complain(error);
    return 1;
  }
  const bool headless = !DisplayAvailable();
  PlaybackResult result = PlayBack(replay, headless, fast, snapshots);
  // No window could be made: the run is the same without one.
  if (result.outcome.exitCode == -1 && !headless) result = PlayBack(replay, true, fast, snapshots);
  // Left before the results are looked at, so that the failure returns below leave it too.
  LeavePrivateGameDirectory(directory);

  if (result.outcome.exitCode == -1) {
    Complain("the game could not start");
    return 1;
  }
  if (!result.complete) {
    Complain(result.failure.empty() ? "the replay ended early" : result.failure);
    return 1;
  }
  std::printf("%s\n", SummaryLine(result.outcome).c_str());
  return 0;
}

bool PlayReplayHeadless(const LoadedReplay& replay, RunOutcome& outcome, std::string& failure) {
  PrivateGameDirectory directory;
  if (!EnterPrivateGameDirectory(replay.header, directory, failure)) return false;
  const PlaybackResult result = PlayBack(replay, true, true, {});
  LeavePrivateGameDirectory(directory);
  // Copied before the checks, so the caller gets the outcome of a failed playback as well.
  outcome = result.outcome;
  if (result.outcome.exitCode == -1) {
    failure = "the game could not start";
    return false;
  }
  if (!result.complete) {
    failure = result.failure.empty() ? "the replay ended early" : result.failure;
    return false;
  }
  return true;
}
