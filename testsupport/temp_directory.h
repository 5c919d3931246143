// A fresh, empty working directory for one test: made and entered on
// construction, left (back to the old working directory) and removed on
// destruction. Files the code under test writes by relative path (key.ini,
// config.ini, score.ini) land in it.
//
//   #include "testsupport/temp_directory.h"
//   TEST(HighScoreFile, ...) {
//     testsupport::TempWorkingDirectory directory;
//     ... write or read "score.ini" ...; directory.path() is where it is.
//   }
#pragma once

#include <filesystem>

namespace testsupport {

struct TempWorkingDirectory {
  TempWorkingDirectory();
  ~TempWorkingDirectory();
  TempWorkingDirectory(const TempWorkingDirectory&) = delete;
  TempWorkingDirectory& operator=(const TempWorkingDirectory&) = delete;

  const std::filesystem::path& path() const { return made; }

  std::filesystem::path previous;
  std::filesystem::path made;
};

}  // namespace testsupport
