#include "shell/replay_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <memory>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "enemies/progress.h"
#include "kit/kit.h"
#include "player/ship.h"
#include "rules/damage.h"
#include "shell/game.h"
#include "shell/play_checksum.h"
#include "shell/replay_sources.h"
#include "shell/screens.h"
#include "world/play_math.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* AssetFolders[] = {"img", "model", "snd", "bgm"};

// False when the file is larger than a replay holds.
bool CaptureFile(const char* name, SettingsFileCopy& copy) {
  uint64_t size = 0;
  const std::unique_ptr<std::istream> in = OpenRegularFile(name, &size);
  copy.present = in != nullptr;
  copy.bytes.clear();
  if (!copy.present) return true;
  if (size > MaxSettingsFileBytes) return false;
  std::ostringstream bytes;
  bytes << in->rdbuf();
  copy.bytes = bytes.str();
  // It may have grown since its size was taken.
  return copy.bytes.size() <= MaxSettingsFileBytes;
}

bool PlaceFile(const char* name, const SettingsFileCopy& copy) {
  if (!copy.present) return true;
  std::ofstream out(name, std::ios::binary);
  out << copy.bytes;
  out.flush();
  return static_cast<bool>(out);
}

// Fills outcome from the play as the frame loop left it.
std::function<void()> OutcomeCapture(RunOutcome& outcome) {
  return [&outcome] {
    outcome.frames = kit::PresentedFrameCount();
    outcome.level = gameProgress != nullptr ? gameProgress->level : 0;
    outcome.score = score;
    outcome.lives = playerShip != nullptr ? playerShip->life : 0;
    outcome.checksum = PlayStateChecksum(playerShip, gameProgress);
  };
}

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
  return static_cast<int32_t>(static_cast<uint32_t>(bits ^ (bits >> 32)));
}

std::string SnapshotPath(const std::string& folder, int64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06" PRId64 ".png", frame);
  return (fs::path(folder) / name).string();
}

// Saves the pictures of the asked-for frames as they are presented.
void WatchFramesForSnapshots(const FrameSnapshots& snapshots, bool& allSaved) {
  allSaved = true;
  if (snapshots.frames.empty()) return;
  std::error_code failed;
  fs::create_directories(snapshots.folder, failed);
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

PlaybackResult PlayBack(const LoadedReplay& replay, bool headless, bool fast,
                        const FrameSnapshots& snapshots) {
  kit::StartOptions options;
  options.headless = headless;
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
  result.outcome.exitCode = RunGame(OutcomeCapture(result.outcome));
  PlayAsRecordedIn(ReplayFormatVersion);
  kit::SetFrameWatcher({});
  kit::SetInputSource(nullptr);
  result.complete = PlaybackComplete(playback);
  result.failure = playback.failure;
  if (result.complete && !snapshotsSaved) {
    result.complete = false;
    result.failure = "cannot save the frames' pictures in " + snapshots.folder;
  }
  return result;
}

void Complain(const std::string& message) { std::fprintf(stderr, "ferrow: %s\n", message.c_str()); }

}  // namespace

void PlayAsRecordedIn(uint32_t formatVersion) {
  const bool older = formatVersion < FirstVersionWithPortableArithmetic;
  UsePlayArithmetic(older ? PlayArithmetic::CLibrary : PlayArithmetic::Portable);
  KeepStartScreenGoingAfterClose(older);
}

std::string SummaryLine(const RunOutcome& outcome) {
  char line[160];
  std::snprintf(line, sizeof line,
                "frames=%" PRId64 " level=%" PRId32 " score=%" PRId32 " lives=%" PRId32
                " checksum=%016" PRIx64,
                outcome.frames, outcome.level, outcome.score, outcome.lives, outcome.checksum);
  return line;
}

bool CaptureSettings(ReplayHeader& header, std::string& error) {
  const std::pair<const char*, SettingsFileCopy*> files[] = {{"key.ini", &header.keyIni},
                                                             {"config.ini", &header.configIni},
                                                             {"score.ini", &header.scoreIni}};
  for (const auto& [name, copy] : files) {
    if (!CaptureFile(name, *copy)) {
      error = std::string(name) + " is larger than a replay can hold (1 MiB), so the run could " +
              "not be played back; nothing was recorded";
      return false;
    }
  }
  return true;
}

std::string RecordRun(kit::InputSource& devices, const ReplayHeader& header, RunOutcome& outcome,
                      const std::function<void(const std::string&)>& keepFinishedRun) {
  ReplayEncoder encoder;
  StartReplay(encoder, header);
  RecordingInput recorder(devices, encoder, header.checkInterval);
  kit::SetInputSource(&recorder);
  PlayAsRecordedIn(header.formatVersion);
  SRand(header.seed);
  std::function<void()> runFinished;
  if (keepFinishedRun) {
    runFinished = [&recorder, &keepFinishedRun] {
      recorder.CopyClosingAtNextPoll(keepFinishedRun);
    };
  }
  outcome.exitCode = RunGame(OutcomeCapture(outcome), runFinished);
  PlayAsRecordedIn(ReplayFormatVersion);
  kit::SetInputSource(nullptr);
  if (outcome.exitCode == -1) return {};
  FinishReplay(encoder);
  return encoder.bytes;
}

bool EnterPrivateGameDirectory(const ReplayHeader& header, PrivateGameDirectory& directory,
                               std::string& error) {
  std::error_code failed;
  directory.previous = fs::current_path(failed);
  if (failed) {
    error = "cannot find the game directory: " + failed.message();
    return false;
  }
  std::string pattern = (fs::temp_directory_path(failed) / "ferrow-replay-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (failed || mkdtemp(name.data()) == nullptr) {
    error = "cannot make a temporary directory for the replay";
    return false;
  }
  directory.made = name.data();
  for (const char* folder : AssetFolders) {
    const fs::path assets = directory.previous / folder;
    if (fs::exists(assets, failed))
      fs::create_directory_symlink(assets, directory.made / folder, failed);
  }
  fs::current_path(directory.made, failed);
  if (failed || !PlaceFile("key.ini", header.keyIni) ||
      !PlaceFile("config.ini", header.configIni) || !PlaceFile("score.ini", header.scoreIni)) {
    error = "cannot set up the temporary directory for the replay";
    LeavePrivateGameDirectory(directory);
    return false;
  }
  return true;
}

void LeavePrivateGameDirectory(const PrivateGameDirectory& directory) {
  std::error_code failed;
  fs::current_path(directory.previous, failed);
  // The links go, never what they point to.
  fs::remove_all(directory.made, failed);
}

bool WriteReplayFile(const std::string& path, const std::string& bytes, std::string& error) {
  // Saved as the player's settings are: through a new file of our own beside
  // it, following a link, so nothing of theirs is written over on the way.
  if (SaveTextFile(path.c_str(), bytes) != 0) {
    error = "cannot write the replay file " + path;
    return false;
  }
  return true;
}

namespace {

// Whether the replay could be saved at path: asked before the run, so that a
// long game is not played for nothing, and without making or changing a file.
bool ReplayFileWritable(const std::string& path) {
  std::error_code failed;
  const fs::path file = fs::weakly_canonical(path, failed);
  if (failed) return false;
  if (fs::exists(file, failed)) {
    return !fs::is_directory(file, failed) &&
           ::faccessat(AT_FDCWD, file.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
  }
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
