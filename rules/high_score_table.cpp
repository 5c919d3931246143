#include "rules/high_score_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>

namespace {

constexpr const char* ScoreFile = "score.ini";
// The new table is written here first and then renamed over score.ini, so the
// last good file survives a crash, a full disk or a directory we cannot write.
constexpr const char* ScoreFileTemp = "score.ini.tmp";
constexpr int StoredEntries = 10;
constexpr std::streamsize LabelSkipLimit = 100;

const char* PlaceSuffix(int place) {
  switch (place) {
    case 1:
      return "st=";
    case 2:
      return "nd=";
    case 3:
      return "rd=";
    default:
      return "th=";
  }
}

std::string FormatTable(const std::list<int32_t>& entries) {
  std::ostringstream text;
  int place = 1;
  for (auto it = entries.begin(); it != entries.end() && place <= StoredEntries; ++it, ++place) {
    text << place << PlaceSuffix(place) << *it << "\n";
  }
  return text.str();
}

// Writes the whole of text to path and makes it durable; false on any failure.
bool WriteFileDurably(const char* path, const std::string& text) {
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = std::fflush(file) == 0 && ok;
  ok = ::fsync(::fileno(file)) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    std::remove(path);
  }
  return ok;
}

// Makes a rename in the working directory durable.
void SyncWorkingDirectory() {
  const int directory = ::open(".", O_RDONLY | O_DIRECTORY);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
}

}  // namespace

void HighScoreTable::Load() {
  std::ifstream in(ScoreFile);
  if (!in.is_open()) {
    FillDefaults();
    // Only a missing file is created; one that exists but cannot be opened may
    // still hold scores, so it is left alone.
    std::error_code error;
    if (!std::filesystem::exists(ScoreFile, error) && !error) {
      Save();
    }
    return;
  }
  // Positional reading: the labels are skipped up to each "=". A failed read
  // keeps the previous value, and a failed stream stays failed, so the rest of
  // the entries repeat the last good value.
  int32_t value = 0;
  for (int i = 0; i < StoredEntries; ++i) {
    in.ignore(LabelSkipLimit, '=');
    int32_t read = 0;
    if (in >> read) {
      value = read;
    }
    entries.push_back(value);
    Sort();
  }
}

void HighScoreTable::Save() {
  Sort();
  const std::string text = FormatTable(entries);
  if (!WriteFileDurably(ScoreFileTemp, text)) {
    return;
  }
  if (std::rename(ScoreFileTemp, ScoreFile) != 0) {
    std::remove(ScoreFileTemp);
    return;
  }
  SyncWorkingDirectory();
}

void HighScoreTable::FillDefaults() {
  for (int i = 0; i < StoredEntries; ++i) {
    entries.push_back(0);
    Sort();
  }
}

void HighScoreTable::Sort() { entries.sort(std::greater<int32_t>()); }

void HighScoreTable::Add(int32_t runScore) {
  entries.push_front(runScore);
  Sort();
}

int32_t HighScoreTable::Best() const { return entries.empty() ? 0 : entries.front(); }
