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
  // Bytes a run may hold beyond its settings block for each poll: a frame's
  // inputs take a few bytes, so a file of few frames and many bytes is junk.
  uint64_t maxBytesPerPoll = 256;
  uint64_t settingsAllowance = 256 * 1024;
};

// True when bytes are a whole, undamaged replay in the version the board
// plays and within the limits; otherwise false with a reason for the sender.
// polls, when given, receives the run's window polls (its frames).
bool AdmitReplay(const std::string& bytes, const AdmissionLimits& limits, std::string& reason,
                 uint64_t* polls = nullptr);
