/*
 * Replaces the running game with ferrow-submit from the executable's own folder, so on success
 * nothing here returns and the exit code is the submitter's.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "shell/board_submit.h"

int StartSubmitter(const std::string& url, const std::string& name, const std::string& file) {
  std::error_code failed;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", failed);
  const std::string program = (self.parent_path() / "ferrow-submit").string();
  std::vector<std::string> arguments = {program, url, name, file};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // execv drops unwritten stdio buffers, so every output stream is flushed first.
  std::fflush(nullptr);
  execv(program.c_str(), argv.data());
  std::fprintf(stderr, "ferrow: cannot start %s to send the run\n", program.c_str());
  return 1;
}
