#include "testsupport/temp_directory.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace testsupport {

namespace {

// The folders still standing, with the process that made each. A death test's
// child ends with exit() inside the scope of its folder, where no destructor
// runs: the exit handler removes what that process made (and never a folder
// of the parent whose memory a forked child shares).
struct LiveFolders {
  std::mutex lock;
  std::vector<std::pair<pid_t, std::filesystem::path>> folders;
};

LiveFolders& Live() {
  static auto* live = new LiveFolders;  // never destroyed: exit handlers still use it
  return *live;
}

void RemoveThisProcessesFolders() {
  LiveFolders& live = Live();
  const std::lock_guard<std::mutex> hold(live.lock);
  for (const auto& [maker, folder] : live.folders) {
    std::error_code ignored;
    if (maker == getpid()) std::filesystem::remove_all(folder, ignored);
  }
}

void Register(const std::filesystem::path& folder) {
  static const bool handlerSet = std::atexit(RemoveThisProcessesFolders) == 0;
  (void)handlerSet;
  LiveFolders& live = Live();
  const std::lock_guard<std::mutex> hold(live.lock);
  live.folders.emplace_back(getpid(), folder);
}

void Forget(const std::filesystem::path& folder) {
  LiveFolders& live = Live();
  const std::lock_guard<std::mutex> hold(live.lock);
  std::erase_if(live.folders, [&folder](const auto& entry) { return entry.second == folder; });
}

}  // namespace

TempDirectory::TempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ferrow-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::filesystem::filesystem_error("cannot make a temporary directory",
                                            std::error_code(errno, std::generic_category()));
  made = pattern;
  Register(made);
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(made, ignored);
  Forget(made);
}

TempWorkingDirectory::TempWorkingDirectory() : previous(std::filesystem::current_path()) {
  std::filesystem::current_path(directory.path());
}

TempWorkingDirectory::~TempWorkingDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous, ignored);
}

}  // namespace testsupport
