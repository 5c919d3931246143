#include "rules/high_score_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/files.h"
#include "testsupport/ordinary_user.h"
#include "testsupport/players_file_setups.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ScoreFileOf;
using testsupport::WriteFile;
const auto ReadFile = testsupport::FileText;

std::vector<int32_t> Entries(const HighScoreTable& table) {
  return {table.Entries().begin(), table.Entries().end()};
}

// The names in the working directory, sorted.
std::vector<std::string> NamesHere() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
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
    EXPECT_EQ(NamesHere(), std::vector<std::string>{"score.ini"});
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
  EXPECT_EQ(NamesHere(), std::vector<std::string>{"score.ini"});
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

// ---- score.ini as players set it up ----------------------------------------
//
// Each game over is played as an ordinary user (see
// testsupport/players_file_setups.h): start-up loads the table, the run's 4000 is
// added and the table saved. What the player owns keeps its kind, link,
// owner, permission bits and hard links; the scores reach the file only where
// a plain write by that user could.

// Line ends the game never writes, so a rewrite shows.
const std::string PlayersScores =
    "1st=900\r\n2nd=800\r\n3rd=700\r\n4th=600\r\n5th=500\r\n6th=400\r\n7th=300\r\n8th=200\r\n"
    "9th=100\r\n10th=50\r\n";
const std::string ScoresAfterTheRun =
    ScoreFileOf({4000, 900, 800, 700, 600, 500, 400, 300, 200, 100});

void PlayersScoreFile(const char* path, mode_t mode) {
  WriteFile(path, PlayersScores);
  fs::permissions(path, fs::perms(mode));
}

const testsupport::PlayersFileSetUp PlayerSetUps[] = {
    {"UnreadableMode000", [] { PlayersScoreFile("score.ini", 0000); }, ""},
    {"ReadOnlyMode444", [] { PlayersScoreFile("score.ini", 0444); }, ""},
    // Not waited on, and then kept as an unreadable file is.
    {"NamedPipe", [] { ::mkfifo("score.ini", 0644); }, ""},
    {"WritableInAReadOnlyFolder",
     [] { PlayersScoreFile("score.ini", 0644); },
     "score.ini",
     {.inPlace = true, .readOnlyFolder = true}},
    {"LinkToASyncedFolder",
     [] {
       fs::create_directory("synced");
       PlayersScoreFile("synced/score.ini", 0644);
       fs::create_symlink("synced/score.ini", "score.ini");
     },
     "synced/score.ini"},
    {"PrivateMode600", [] { PlayersScoreFile("score.ini", 0600); }, "score.ini"},
    {"SomeoneElsesWritableFile",
     [] { PlayersScoreFile("score.ini", 0666); },
     "score.ini",
     {.inPlace = true, .someoneElsesFile = true}},
    {"HardLinked",
     [] {
       PlayersScoreFile("score.ini", 0644);
       fs::create_hard_link("score.ini", "scores-backup.ini");
     },
     "score.ini",
     {.inPlace = true}},
    {"DiskFull", [] { PlayersScoreFile("score.ini", 0644); }, "", {.fileSizeLimit = 16}},
};

class ScoreFileAsThePlayerSetItUp : public testsupport::PlayersFileTest {};

TEST_P(ScoreFileAsThePlayerSetItUp, GameOverSavesOnlyWhereAPlainWriteCould) {
  ExpectSavedOnlyWhereAPlainWriteCould("score.ini", ScoresAfterTheRun, [] {
    HighScoreTable table;
    table.Load();
    table.Add(4000);
    table.Save();
    return 0;
  });
}

INSTANTIATE_TEST_SUITE_P(Rows, ScoreFileAsThePlayerSetItUp, ::testing::ValuesIn(PlayerSetUps),
                         testsupport::SetUpName);

// The table read nothing from the file, so even once the file can be read
// again (the player mends its mode mid-run) the table must not be saved
// over it: ten zeros and this run would replace the player's scores.
TEST(HighScoreFile, AFileUnreadableAtStartUpIsNotSavedOverLaterInTheRun) {
  testsupport::TempWorkingDirectory directory;
  PlayersScoreFile("score.ini", 0000);
  testsupport::GiveToOrdinaryUser(directory.path());
  testsupport::GiveToOrdinaryUser("score.ini");
  const int result = testsupport::RunAsOrdinaryUser([] {
    HighScoreTable table;
    table.Load();
    if (table.Best() != 0) return 1;
    ::chmod("score.ini", 0644);
    table.Add(4000);
    table.Save();
    return table.Best() == 4000 ? 0 : 2;
  });
  EXPECT_EQ(result, 0) << "1: the table read the file; 2: the table in memory lost the run";
  EXPECT_EQ(ReadFile("score.ini"), PlayersScores);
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
