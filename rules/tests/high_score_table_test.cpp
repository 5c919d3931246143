#include "rules/high_score_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/files.h"
#include "testsupport/temp_directory.h"
#include "testsupport/unprivileged.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ScoreFileOf;
using testsupport::WriteFile;
const auto ReadFile = testsupport::FileText;

std::vector<int32_t> Entries(const HighScoreTable& table) {
  return {table.Entries().begin(), table.Entries().end()};
}

struct LoadCase {
  const char* name;
  std::optional<std::string> file;  // none: no score.ini at all
  std::vector<int32_t> expected;
  std::string fileAfter;  // what score.ini holds after Load
};

TEST(HighScoreFile, LoadReadsWhatItCanAndOnlyCreatesAMissingFile) {
  const std::string longLabel(150, 'x');
  const std::string zeros = ScoreFileOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const std::vector<LoadCase> cases = {
      {"missing", std::nullopt, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, zeros},
      {"three lines",
       "1st=500\n2nd=300\n3rd=100\n",
       {500, 300, 100, 100, 100, 100, 100, 100, 100, 100},
       "1st=500\n2nd=300\n3rd=100\n"},
      {"empty", "", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
      {"first value not a number",
       "1st=abc\n2nd=300\n3rd=100\n",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "1st=abc\n2nd=300\n3rd=100\n"},
      {"any order",
       ScoreFileOf({100, 900, 500, 0, 0, 0, 0, 0, 0, 0}),
       {900, 500, 100, 0, 0, 0, 0, 0, 0, 0},
       ScoreFileOf({100, 900, 500, 0, 0, 0, 0, 0, 0, 0})},
      {"labels ignored, text after a number skipped, CR LF and signs",
       "a=7 points\r\nb=+8\r\nc= -9\r\nd=10\r\ne=11\r\nf=12\r\ng=13\r\nh=14\r\ni=15\r\nj=16\r\n",
       {16, 15, 14, 13, 12, 11, 10, 8, 7, -9},
       "a=7 points\r\nb=+8\r\nc= -9\r\nd=10\r\ne=11\r\nf=12\r\ng=13\r\nh=14\r\ni=15\r\nj=16\r\n"},
      {"label longer than 100 characters",
       "1st=500\n" + longLabel + "=300\n3rd=100\n",
       {500, 500, 500, 500, 500, 500, 500, 500, 500, 500},
       "1st=500\n" + longLabel + "=300\n3rd=100\n"},
      {"bad number",
       "1st=700\n2nd=-x5\n3rd=100\n",
       {700, 700, 700, 700, 700, 700, 700, 700, 700, 700},
       "1st=700\n2nd=-x5\n3rd=100\n"},
      {"number beyond 32 bits",
       "1st=700\n2nd=99999999999\n3rd=100\n",
       {700, 700, 700, 700, 700, 700, 700, 700, 700, 700},
       "1st=700\n2nd=99999999999\n3rd=100\n"},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempWorkingDirectory directory;
    if (c.file) WriteFile("score.ini", *c.file);
    HighScoreTable table;
    table.Load();
    EXPECT_EQ(Entries(table), c.expected);
    EXPECT_EQ(table.Best(), c.expected.front());
    EXPECT_EQ(ReadFile("score.ini"), c.fileAfter);
    EXPECT_FALSE(fs::exists("score.ini.tmp"));
  }
}

TEST(HighScoreFile, AFinishedRunIsAddedInPlaceAndTheTopTenAreSaved) {
  testsupport::TempWorkingDirectory directory;
  WriteFile("score.ini", ScoreFileOf({500, 300, 100, 100, 100, 100, 100, 100, 100, 100}));
  HighScoreTable table;
  table.Load();
  table.Add(350);
  table.Save();
  EXPECT_EQ(Entries(table),
            (std::vector<int32_t>{500, 350, 300, 100, 100, 100, 100, 100, 100, 100, 100}));
  EXPECT_EQ(ReadFile("score.ini"),
            "1st=500\n2nd=350\n3rd=300\n4th=100\n5th=100\n6th=100\n7th=100\n8th=100\n9th=100\n"
            "10th=100\n");

  // A run below the ten best still rewrites the file, and the table keeps growing.
  WriteFile("score.ini", "");
  table.Add(0);
  table.Save();
  EXPECT_EQ(table.Entries().size(), 12u);
  EXPECT_EQ(ReadFile("score.ini"), ScoreFileOf({500, 350, 300, 100, 100, 100, 100, 100, 100, 100}));
  EXPECT_FALSE(fs::exists("score.ini.tmp"));
}

TEST(HighScoreFile, SortKeepsTheLargestFirst) {
  testsupport::TempWorkingDirectory directory;
  HighScoreTable table;
  table.FillDefaults();
  table.Add(-5);
  table.Add(70);
  table.Add(70);
  table.Add(2000000000);
  EXPECT_EQ(Entries(table),
            (std::vector<int32_t>{2000000000, 70, 70, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -5}));
  EXPECT_EQ(table.Best(), 2000000000);
  EXPECT_FALSE(fs::exists("score.ini")) << "only Save and a missing file at Load write";
}

class HighScoreSaveFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile("score.ini", kept);
    table.Load();
    table.Add(4000);
  }
  // The last good file and nothing beside it.
  void ExpectOldFileIntact() {
    EXPECT_EQ(ReadFile(directory.path() / "score.ini"), kept);
    EXPECT_EQ(Entries(table).front(), 4000) << "the table in memory is not affected";
  }

  testsupport::TempWorkingDirectory directory;
  const std::string kept = ScoreFileOf({900, 800, 700, 600, 500, 400, 300, 200, 100, 0});
  HighScoreTable table;
};

TEST_F(HighScoreSaveFailure, AFullDiskLeavesTheLastGoodFile) {
  // Whatever is written where the new file goes lands on a full device.
  fs::create_symlink("/dev/full", "score.ini.tmp");
  table.Save();
  ExpectOldFileIntact();
  EXPECT_FALSE(fs::exists(fs::symlink_status("score.ini.tmp"))) << "the failed file is removed";
}

TEST_F(HighScoreSaveFailure, AnUnwritableTempPlaceLeavesTheLastGoodFile) {
  fs::create_directory("score.ini.tmp");
  fs::create_directory("score.ini.tmp/inside");
  table.Save();
  ExpectOldFileIntact();
  EXPECT_TRUE(fs::is_directory("score.ini.tmp/inside"))
      << "someone else's directory is not removed";
}

// Readable and enterable by everyone, writable by no one: the save runs in a
// child forked here, as an ordinary user.
TEST_F(HighScoreSaveFailure, AReadOnlyDirectoryLeavesTheLastGoodFile) {
  GTEST_FLAG_SET(death_test_style, "fast");
  fs::permissions(directory.path(), fs::perms(0555));
  EXPECT_EXIT(
      {
        testsupport::DropRootOrExit();
        table.Save();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  fs::permissions(directory.path(), fs::perms::owner_all);
  ExpectOldFileIntact();
  EXPECT_FALSE(fs::exists("score.ini.tmp"));
}

// The file cannot be read but the directory is open to all: a load that took
// the unreadable file for a missing one could replace it.
TEST(HighScoreFile, AFileThatExistsButCannotBeReadIsNotReplacedByZeros) {
  GTEST_FLAG_SET(death_test_style, "fast");
  testsupport::TempWorkingDirectory directory;
  const std::string kept = ScoreFileOf({900, 800, 700, 600, 500, 400, 300, 200, 100, 0});
  WriteFile("score.ini", kept);
  fs::permissions("score.ini", fs::perms::none);
  fs::permissions(directory.path(), fs::perms::all);
  EXPECT_EXIT(
      {
        testsupport::DropRootOrExit();
        HighScoreTable table;
        table.Load();
        const bool zeros = Entries(table) == std::vector<int32_t>(10, 0);
        std::fprintf(stderr, "loaded %s\n", zeros ? "ten zeros" : "something else");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "loaded ten zeros");
  fs::permissions(directory.path(), fs::perms::owner_all);
  fs::permissions("score.ini", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFile("score.ini"), kept);
  EXPECT_FALSE(fs::exists("score.ini.tmp"));
}

TEST(HighScoreFile, SavingReplacesTheFileWhole) {
  testsupport::TempWorkingDirectory directory;
  // A longer old file: nothing of its tail may survive the new one.
  WriteFile("score.ini", ScoreFileOf({1000000, 1000000, 1000000, 1000000, 1000000, 1000000, 1000000,
                                      1000000, 1000000, 1000000}) +
                             "kept notes\n");
  HighScoreTable table;
  table.FillDefaults();
  table.Save();
  EXPECT_EQ(ReadFile("score.ini"), ScoreFileOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
