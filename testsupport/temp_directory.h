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

// A fresh, empty directory of its own under the system's temporary folder,
// removed with everything in it on destruction. The working directory stays.
struct TempDirectory {
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return made; }

  std::filesystem::path made;
};

struct TempWorkingDirectory {
  TempWorkingDirectory();
  ~TempWorkingDirectory();
  TempWorkingDirectory(const TempWorkingDirectory&) = delete;
  TempWorkingDirectory& operator=(const TempWorkingDirectory&) = delete;

  const std::filesystem::path& path() const { return directory.path(); }

  std::filesystem::path previous;
  TempDirectory directory;
};

}  // namespace testsupport
