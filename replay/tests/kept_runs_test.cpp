// The finished runs the desktop keeps in the data folder: the last one, and
// the runs behind the ten best scores, placed as the best-scores table
// places a new score (before every score that is not better).
#include "replay/kept_runs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "testsupport/temp_directory.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// File name -> its bytes, of everything in runs/.
std::map<std::string, std::string> KeptFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder / KeptRunsFolder))
    files[entry.path().filename().string()] = Read(entry.path());
  return files;
}

TEST(KeptRunsTest, TheLastRunAndTheTenBestAreKeptInTheirPlaces) {
  testsupport::TempDirectory folder;
  const int scores[] = {300, 500, 300, 100, 900, 0, 0, 0, 0, 0, 0, 50};
  for (int run = 0; run < 12; ++run) {
    EXPECT_TRUE(KeepFinishedRun(folder.path().string(), "run " + std::to_string(run), scores[run]));
  }
  const std::map<std::string, std::string> expected = {
      {"last.ferrow-replay", "run 11"},      {"best-1-900.ferrow-replay", "run 4"},
      {"best-2-500.ferrow-replay", "run 1"}, {"best-3-300.ferrow-replay", "run 2"},
      {"best-4-300.ferrow-replay", "run 0"}, {"best-5-100.ferrow-replay", "run 3"},
      {"best-6-50.ferrow-replay", "run 11"}, {"best-7-0.ferrow-replay", "run 10"},
      {"best-8-0.ferrow-replay", "run 9"},   {"best-9-0.ferrow-replay", "run 8"},
      {"best-10-0.ferrow-replay", "run 7"},
  };
  EXPECT_EQ(KeptFiles(folder.path()), expected);
}

TEST(KeptRunsTest, OtherFilesInTheFolderAreLeftAlone) {
  testsupport::TempDirectory folder;
  fs::create_directories(folder.path() / KeptRunsFolder);
  const struct {
    const char* name;
    const char* bytes;
  } others[] = {{"best-1-x.ferrow-replay", "mine"},
                {"best-11-5.ferrow-replay", "mine too"},
                {"notes.txt", "kept"}};
  for (const auto& other : others)
    std::ofstream(folder.path() / KeptRunsFolder / other.name) << other.bytes;
  for (int run = 0; run < 11; ++run) KeepFinishedRun(folder.path().string(), "run", 10);
  const auto files = KeptFiles(folder.path());
  for (const auto& other : others) {
    ASSERT_EQ(files.count(other.name), 1u) << other.name;
    EXPECT_EQ(files.at(other.name), other.bytes);
  }
}

}  // namespace
