// A save reaches the disk in the one order that survives a crash or a power
// cut at any moment: the text written, the written file synced, then renamed
// over the old one, then its folder synced so that the rename itself lasts.
// The kit's system calls are watched through its table of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kit/core/system_calls.h"
#include "kit/kit.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = std::filesystem;

// What the save did, one line a call, with paths relative to the test's
// folder and this process's new file named "NEW".
std::vector<std::string> calls;
fs::path folder;

std::string Shown(const std::string& path) {
  std::string shown = fs::relative(fs::weakly_canonical(fs::absolute(path)), folder).string();
  const std::string mark = "." + std::to_string(::getpid()) + ".tmp";
  if (shown.ends_with(mark)) shown.replace(shown.size() - mark.size(), mark.size(), ".NEW");
  return shown;
}

std::string PathOf(int file) {
  char target[PATH_MAX] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(file);
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
  return length > 0 ? Shown(std::string(target, static_cast<size_t>(length))) : "?";
}

void Note(const std::string& call) {
  // A write may come in pieces: one line for them all.
  if (calls.empty() || calls.back() != call) calls.push_back(call);
}

ssize_t WatchedWrite(int file, const void* data, size_t size) {
  Note("write " + PathOf(file));
  return ::write(file, data, size);
}

int WatchedFsync(int file) {
  Note("fsync " + PathOf(file));
  return ::fsync(file);
}

int WatchedRename(const char* from, const char* to) {
  // Named before the call: afterwards the new file no longer exists.
  Note("rename " + Shown(from) + " " + Shown(to));
  return ::rename(from, to);
}

struct SaveOrderCase {
  const char* name;
  std::function<void()> prepare;  // run in the test's folder
  std::vector<std::string> expected;
};

void PrintTo(const SaveOrderCase& c, std::ostream* out) { *out << c.name; }

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

const SaveOrderCase SaveOrderCases[] = {
    {"NoFileYet",
     [] {},
     {"write settings.ini.NEW", "fsync settings.ini.NEW", "rename settings.ini.NEW settings.ini",
      "fsync ."}},
    {"OldFileReplaced",
     [] { WriteFile("settings.ini", "OLD=1\n"); },
     {"write settings.ini.NEW", "fsync settings.ini.NEW", "rename settings.ini.NEW settings.ini",
      "fsync ."}},
    // The folder synced is the one the rename happened in.
    {"LinkIntoAnotherFolder",
     [] {
       fs::create_directory("synced");
       WriteFile("synced/settings.ini", "OLD=1\n");
       fs::create_symlink("synced/settings.ini", "settings.ini");
     },
     {"write synced/settings.ini.NEW", "fsync synced/settings.ini.NEW",
      "rename synced/settings.ini.NEW synced/settings.ini", "fsync synced"}},
    // Written in place, for every name of it to see: no rename, the file synced.
    {"HardLinkedFile",
     [] {
       WriteFile("settings.ini", "OLD=1\n");
       fs::create_hard_link("settings.ini", "backup.ini");
     },
     {"write settings.ini", "fsync settings.ini"}},
};

class SaveOrderTest : public ::testing::TestWithParam<SaveOrderCase> {
 protected:
  void SetUp() override {
    folder = fs::canonical(directory.path());
    calls.clear();
    kept = kit::detail::systemCalls;
    kit::detail::systemCalls.write = WatchedWrite;
    kit::detail::systemCalls.fsync = WatchedFsync;
    kit::detail::systemCalls.rename = WatchedRename;
  }
  void TearDown() override { kit::detail::systemCalls = kept; }

  testsupport::TempWorkingDirectory directory;
  kit::detail::SystemCalls kept{};
};

TEST_P(SaveOrderTest, TextIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
  GetParam().prepare();
  ASSERT_EQ(SaveTextFile("settings.ini", "NEW=2\n"), 0);
  EXPECT_EQ(calls, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveOrderTest, ::testing::ValuesIn(SaveOrderCases),
                         [](const ::testing::TestParamInfo<SaveOrderCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
