#include "rules/high_score_table.h"

#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

#include "kit/kit.h"
#include "world/settings_file.h"

namespace {

constexpr const char* ScoreFile = "score.ini";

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
  for (auto it = entries.begin(); it != entries.end() && place <= HighScoreEntries; ++it, ++place) {
    text << place << PlaceSuffix(place) << *it << "\n";
  }
  return text.str();
}

}  // namespace

void HighScoreTable::Load() {
  const std::unique_ptr<std::istream> file = OpenRegularFile(ScoreFile);
  if (!file) {
    FillDefaults();
    // Only a missing file is created; one that exists but cannot be opened may
    // still hold scores, so it is left alone for the whole run.
    std::error_code error;
    if (!std::filesystem::exists(ScoreFile, error) && !error) {
      Save();
    } else {
      fileUnreadable = true;
    }
    return;
  }
  std::istream& in = *file;
  // Positional reading: the labels are skipped up to each "=". A failed read
  // keeps the previous value, and a failed stream stays failed, so the rest of
  // the entries repeat the last good value.
  int32_t value = 0;
  for (int i = 0; i < HighScoreEntries; ++i) {
    ReadSettingsNumber(in, value);
    entries.push_back(value);
    Sort();
  }
}

void HighScoreTable::Save() {
  Sort();
  if (fileUnreadable) return;
  // The kit keeps the old file whole until the new one is complete, and keeps
  // it the player's: its link, owner and permission bits.
  SaveTextFile(ScoreFile, FormatTable(entries));
}

void HighScoreTable::FillDefaults() {
  for (int i = 0; i < HighScoreEntries; ++i) {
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
