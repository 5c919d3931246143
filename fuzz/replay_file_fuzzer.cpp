// A replay file: whatever the bytes, ParseReplay either refuses them with a
// message or accepts them, and then every record of an accepted file decodes,
// one after another, up to its end mark, as playback will decode them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_targets.h"
#include "replay/format/replay_file.h"

namespace fuzz {

bool ReplayFileHolds(const uint8_t* data, size_t size) {
  LoadedReplay replay;
  std::string error;
  if (!ParseReplay(std::string(reinterpret_cast<const char*>(data), size), replay, error)) {
    return !error.empty();
  }
  ReplayDecoder decoder;
  StartDecoding(decoder, replay);
  ReplayRecord record;
  // Each record takes at least its tag byte, so there are no more than bytes.
  for (size_t decoded = 0; decoded <= replay.bytes.size(); ++decoded) {
    if (!DecodeNextRecord(decoder, record, error)) return false;
    if (record.kind == ReplayRecordKind::End) return true;
  }
  return false;
}

}  // namespace fuzz

#ifndef FERROW_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::ReplayFileHolds(data, size)) std::abort();
  return 0;
}
#endif
