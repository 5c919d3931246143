// The player's files (key.ini, config.ini, score.ini) as players set them up,
// as rows of a table: what the player's folder holds before the game runs,
// and where the game's text may land. Each row is played as an ordinary user
// (see ordinary_user.h), for whom file permissions bind:
//
//   class ScoreFileSetUps : public testsupport::PlayersFileTest {};
//   TEST_P(ScoreFileSetUps, SavedOnlyWhereAPlainWriteCould) {
//     ExpectSavedOnlyWhereAPlainWriteCould("score.ini", expectedText, [] { ...; return 0; });
//   }
//   INSTANTIATE_TEST_SUITE_P(Rows, ScoreFileSetUps, ::testing::ValuesIn(rows),
//                            testsupport::SetUpName);
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "testsupport/temp_directory.h"

namespace testsupport {

// What else holds for a set-up; most need none of it.
struct SetUpConditions {
  bool inPlace = false;  // the file keeps its inode
  bool readOnlyFolder = false;
  bool someoneElsesFile = false;  // the file stays root's
  off_t fileSizeLimit = 0;        // none when 0
};

struct PlayersFileSetUp {
  std::string name;
  std::function<void()> prepare;  // in the player's folder; then all is given to the player
  std::string savedIn;            // where the game's text lands, "" for nowhere
  SetUpConditions when = {};
};

void PrintTo(const PlayersFileSetUp& row, std::ostream* out);
std::string SetUpName(const ::testing::TestParamInfo<PlayersFileSetUp>& info);

// key.ini and config.ini are written with their defaults only where they
// could not be opened, and then only where a plain write could go: a file
// the player cannot read is left alone, a link to a file not made yet is
// followed.
std::vector<PlayersFileSetUp> MissingSettingsFileSetUps(const std::string& file);

// Each row in a fresh working directory of its own: the player's folder.
class PlayersFileTest : public ::testing::TestWithParam<PlayersFileSetUp> {
 protected:
  // Sets the folder up as the row says, runs play as the ordinary user (umask
  // 022, and the row's file-size limit), and expects play to return 0 (what
  // the game did in memory was right) and the folder as it was but for text
  // saved where the row says.
  void ExpectSavedOnlyWhereAPlainWriteCould(const std::string& file, const std::string& text,
                                            const std::function<int()>& play);

  TempWorkingDirectory directory;
};

}  // namespace testsupport
