// The best scores of finished runs, kept in score.ini between program runs.
#pragma once

#include <cstdint>
#include <list>

// How many best scores score.ini keeps (and how many best runs the desktop keeps beside them).
inline constexpr int HighScoreEntries = 10;

class HighScoreTable {
 public:
  void Load();
  void Save();
  void FillDefaults();
  void Sort();
  void Add(int32_t runScore);
  int32_t Best() const;

  const std::list<int32_t>& Entries() const { return entries; }

 private:
  std::list<int32_t> entries;
  // score.ini was there at Load but could not be read: it may hold scores
  // this run never saw, so nothing is saved over it while the run lasts.
  bool fileUnreadable = false;
};
