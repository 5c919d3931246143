/*
 * Reads and writes whole files in binary mode, so that bytes pass unchanged, and builds the text
 * of a score file.
 */
#include "testsupport/files.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace testsupport {

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that did not open inserts nothing here, which leaves the text empty.
  text << in.rdbuf();
  return text.str();
}

std::vector<unsigned char> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  // A bare file name has an empty parent path and needs no folder.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string ScoreFileOf(const std::vector<int32_t>& tenEntries) {
  const char* labels[] = {
      "1st=", "2nd=", "3rd=", "4th=", "5th=", "6th=", "7th=", "8th=", "9th=", "10th="};
  std::string text;
  // at() throws when fewer than ten entries are given; entries beyond the tenth are ignored.
  for (int i = 0; i < 10; ++i) text += labels[i] + std::to_string(tenEntries.at(i)) + "\n";
  return text;
}

}  // namespace testsupport
