// The page keeps the working folder in the browser's IndexedDB (mounted and
// loaded by the page before the game starts). Writing to it only changes
// memory, so whenever one of the player's files has changed, the folder is
// written back to the browser's storage.
#include <emscripten.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>

#include "kit/web/browser.h"

namespace kit::detail {
namespace {

constexpr std::array<const char*, 3> SavedFiles = {"key.ini", "config.ini", "score.ini"};

struct FileMark {
  bool exists = false;
  int64_t size = 0;
  int64_t modified = 0;
  uint64_t inode = 0;
  bool operator==(const FileMark&) const = default;
};

FileMark MarkOf(const char* name) {
  struct stat info {};
  if (stat(name, &info) != 0) return {};
  return {true, static_cast<int64_t>(info.st_size),
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
          static_cast<uint64_t>(info.st_ino)};
}

std::array<FileMark, SavedFiles.size()> lastMarks;
bool marked = false;

}  // namespace

void KeepSavedFiles() {
  std::array<FileMark, SavedFiles.size()> marks;
  for (size_t i = 0; i < SavedFiles.size(); ++i) marks[i] = MarkOf(SavedFiles[i]);
  // The first look stores what the game may have written while starting.
  const bool changed = !marked || marks != lastMarks;
  lastMarks = marks;
  marked = true;
  if (!changed) return;
  EM_ASM({
    if (Module.storeSavedFiles) Module.storeSavedFiles();
  });
}

void TogglePageFullscreen() {
  EM_ASM({
    if (Module.toggleFullscreen) Module.toggleFullscreen();
  });
}

}  // namespace kit::detail
