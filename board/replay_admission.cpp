/*
 * Vets a submitted replay by parsing it and walking its records to the end, counting window polls
 * on the way. The cheap size test comes first, and the loop gives up as soon as the polls pass
 * their limit, so an overlong run is not decoded whole.
 */
#include "board/replay_admission.h"

#include "replay/format/replay_file.h"

bool AdmitReplay(const std::string& bytes, const AdmissionLimits& limits, std::string& reason,
                 uint64_t* pollsOut) {
  if (bytes.size() > limits.maxBytes) {
    reason = "the replay is larger than the board takes";
    return false;
  }
  LoadedReplay replay;
  if (!ParseReplay(bytes, replay, reason)) return false;
  if (!CheckBoardPlaysVersion(replay.header, reason)) return false;
  ReplayDecoder decoder;
  StartDecoding(decoder, replay);
  uint64_t polls = 0;
  ReplayRecord record;
  while (DecodeNextRecord(decoder, record, reason) && record.kind != ReplayRecordKind::End) {
    const bool poll = record.kind == ReplayRecordKind::WindowOpen ||
                      record.kind == ReplayRecordKind::WindowClosed;
    if (poll && ++polls > limits.maxPolls) {
      reason = "the run is longer than the board plays";
      return false;
    }
  }
  if (record.kind != ReplayRecordKind::End) return false;
  // With the default limits, 600 polls allow 262144 + 600 * 256 = 415744 bytes.
  if (bytes.size() > limits.settingsAllowance + polls * limits.maxBytesPerPoll) {
    reason = "the replay holds more bytes than its frames need";
    return false;
  }
  if (pollsOut) *pollsOut = polls;
  return true;
}
