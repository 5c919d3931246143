/*
 * Keeps one temporary directory's path for the whole process. Once entered, it is the working
 * directory, so the bare names given to the write and the comparison resolve inside it. Entry must
 * therefore come first.
 */
#include "fuzz/fuzz_workdir.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fuzz {
namespace {

std::string privateDirectory;

void RemovePrivateDirectory() {
  // The error_code overload reports failure without throwing, which would terminate an exit
  // handler.
  std::error_code ignored;
  std::filesystem::remove_all(privateDirectory, ignored);
}

}  // namespace

void EnterPrivateDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ferrow-fuzz-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern then holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
    std::perror("ferrow fuzz: private directory");
    std::abort();
  }
  privateDirectory = pattern;
  std::atexit(RemovePrivateDirectory);
}

void WriteInputFile(const char* name, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) {
    std::perror("ferrow fuzz: input file");
    std::abort();
  }
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

bool FileStillHolds(const char* name, const uint8_t* data, size_t size) {
  std::ifstream in(name, std::ios::binary);
  const std::string now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return now == std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
