// What a replay must be before the board queues it: checked from its bytes
// alone, without playing it.
#pragma once

#include <cstdint>
#include <string>

struct AdmissionLimits {
  // The largest body taken; a larger one is refused unread.
  uint64_t maxBytes = 32ull << 20;
  // Window polls in the file: the game polls once a frame, so this bounds
  // the frames a run can have. Eight hours at 60 frames a second.
  uint64_t maxPolls = 8ull * 3600 * 60;
};

// True when bytes are a whole, undamaged replay in the version the board
// plays and within the limits; otherwise false with a reason for the sender.
bool AdmitReplay(const std::string& bytes, const AdmissionLimits& limits, std::string& reason);
