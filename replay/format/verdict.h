// The verifier's answer to the board: what playing a submitted run again
// showed. The verifier writes it (WriteVerdict) and the board reads it back
// (ReadVerdict); nothing else writes or parses it. One line of fields:
//
//   verdict=1 played=yes finished=yes seed=-17 frames=... level=... score=...
//     lives=... checksum=<16 hex digits> reason=
//
// (one line in truth). The first field is the record's version, then the
// seed, the summary line's fields, and last the reason, which takes the rest
// of the line. A reader takes only its own version and passes over fields it
// does not know.
#pragma once

#include <cstdint>
#include <string>

#include "replay/format/run_outcome.h"

inline constexpr int32_t VerdictVersion = 1;

struct Verdict {
  // Played through its whole recording without a fault; when not, reason
  // says why for the player.
  bool played = false;
  std::string reason;
  // Ended at its game over (the ship's LifeRunFinished state), not cut short.
  bool finished = false;
  // The run's seed, and how it ended (outcome.exitCode is not carried). The
  // seed, the frames and the final checksum together tell one run from another.
  int32_t seed = 0;
  RunOutcome outcome;
};

// The line, without its newline. Line breaks and other control characters
// in the reason become spaces.
std::string WriteVerdict(const Verdict& verdict);
// Reads the first line of text; false when it is not a whole verdict of this version.
bool ReadVerdict(const std::string& text, Verdict& verdict);
