/*
 * Moves replays and settings between disk and memory, and sets up the directory a playback runs
 * in. Recording captures the settings files into the header; playback enters a fresh temporary
 * directory, where those copies are laid out beside links to the asset folders, and leaves it
 * afterwards. Entering changes the working directory of the whole process, so relative paths mean
 * something else until it is left.
 */
#include "replay/replay_files.h"

#include <cstdlib>
#include <fstream>
#include <istream>
#include <memory>
#include <sstream>
#include <system_error>
#include <vector>

#include "kit/kit.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* AssetFolders[] = {"img", "model", "snd", "bgm"};

// False when the file is larger than a replay holds.
bool CaptureFile(const char* name, SettingsFileCopy& copy) {
  uint64_t size = 0;
  const std::unique_ptr<std::istream> in = OpenRegularFile(name, &size);
  copy.present = in != nullptr;
  copy.bytes.clear();
  // A missing file is a valid capture, recorded as absent; only size makes this function fail.
  if (!copy.present) return true;
  if (size > MaxSettingsFileBytes) return false;
  std::ostringstream bytes;
  // An empty file inserts nothing and sets failbit on bytes, but str() still gives an empty
  // string, so the copy counts as present with no bytes.
  bytes << in->rdbuf();
  copy.bytes = bytes.str();
  // It may have grown since its size was taken.
  return copy.bytes.size() <= MaxSettingsFileBytes;
}

// Writes relative to the working directory, so the private directory must already be entered. A
// file recorded as absent is not created, and the run finds it missing again.
bool PlaceFile(const char* name, const SettingsFileCopy& copy) {
  if (!copy.present) return true;
  std::ofstream out(name, std::ios::binary);
  out << copy.bytes;
  // Flushed before the test so that a failed write shows in the stream's state and not only at
  // closing.
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace

bool LoadReplay(const std::string& path, LoadedReplay& replay, std::string& error) {
  uint64_t size = 0;
  const std::unique_ptr<std::istream> in = OpenRegularFile(path.c_str(), &size);
  if (!in) {
    error = "cannot open the replay file " + path + " (it must be a readable regular file)";
    return false;
  }
  return ReadReplay(*in, size, path, replay, error);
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

bool CaptureSettings(ReplayHeader& header, std::string& error) {
  const std::pair<const char*, SettingsFileCopy*> files[] = {{"key.ini", &header.keyIni},
                                                             {"config.ini", &header.configIni},
                                                             {"score.ini", &header.scoreIni}};
  for (const auto& [name, copy] : files) {
    // Stops at the first file that is too large; the copies taken before it stay in the header.
    if (!CaptureFile(name, *copy)) {
      error = std::string(name) + " is larger than a replay can hold (1 MiB), so the run could " +
              "not be played back; nothing was recorded";
      return false;
    }
  }
  return true;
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
  // mkdtemp replaces the X characters in place, so it needs a writable, terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // A failure to find the temporary directory is tested first, so mkdtemp is not called with a bad
  // pattern.
  if (failed || mkdtemp(name.data()) == nullptr) {
    error = "cannot make a temporary directory for the replay";
    return false;
  }
  directory.made = name.data();
  for (const char* folder : AssetFolders) {
    // current_path gave an absolute path, so the links still resolve from inside the new
    // directory.
    const fs::path assets = directory.previous / folder;
    if (fs::exists(assets, failed))
      fs::create_directory_symlink(assets, directory.made / folder, failed);
  }
  fs::current_path(directory.made, failed);
  if (failed || !PlaceFile("key.ini", header.keyIni) ||
      !PlaceFile("config.ini", header.configIni) || !PlaceFile("score.ini", header.scoreIni)) {
    error = "cannot set up the temporary directory for the replay";
    // The directory has been made by now and may be the current one, so both steps are undone
    // before reporting.
    LeavePrivateGameDirectory(directory);
    return false;
  }
  return true;
}

void LeavePrivateGameDirectory(const PrivateGameDirectory& directory) {
  std::error_code failed;
  // Goes back first, so that the process does not stand in the directory being removed.
  fs::current_path(directory.previous, failed);
  // The links go, never what they point to.
  fs::remove_all(directory.made, failed);
}
