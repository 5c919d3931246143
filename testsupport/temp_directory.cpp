#include "testsupport/temp_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace testsupport {

TempDirectory::TempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ferrow-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::filesystem::filesystem_error("cannot make a temporary directory",
                                            std::error_code(errno, std::generic_category()));
  made = pattern;
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(made, ignored);
}

TempWorkingDirectory::TempWorkingDirectory() : previous(std::filesystem::current_path()) {
  std::filesystem::current_path(directory.path());
}

TempWorkingDirectory::~TempWorkingDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous, ignored);
}

}  // namespace testsupport
