// Whole files as strings, for tests that write a settings file or read back
// what the code under test wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The bytes of the file; empty when it cannot be read.
std::string FileText(const std::filesystem::path& path);
std::vector<unsigned char> FileBytes(const std::filesystem::path& path);

// Writes exactly these bytes, replacing the file; missing folders are made.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
void WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

// score.ini as the game writes it: the ten entries as given, on ten labelled lines.
std::string ScoreFileOf(const std::vector<int32_t>& tenEntries);

}  // namespace testsupport
