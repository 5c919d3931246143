#include "testsupport/temp_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace testsupport {

TempWorkingDirectory::TempWorkingDirectory() : previous(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "ferrow-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::filesystem::filesystem_error("cannot make a temporary directory",
                                            std::error_code(errno, std::generic_category()));
  made = pattern;
  std::filesystem::current_path(made);
}

TempWorkingDirectory::~TempWorkingDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous, ignored);
  std::filesystem::remove_all(made, ignored);
}

}  // namespace testsupport
