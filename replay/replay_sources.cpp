/*
 * Stands between the game and its input devices: the recorder passes device reads on and encodes
 * them, and playback answers the same calls from the decoded records. Both follow close polls with
 * the same tracker, which folds repeats together and counts the polls that reach the file; the
 * count decides when a play state check is due. The two sides must keep the same rules, or checks
 * and polls fall out of step. The first mismatch stops playback, and from then on the game is told
 * the window is closed.
 */
#include "replay/replay_sources.h"

#include <sstream>
#include <utility>

#include "enemies/progress.h"
#include "player/ship.h"
#include "replay/play_checksum.h"

namespace {

void NoteRead(ClosePollTracker& polls) { polls.lastWasClosePoll = false; }

// A poll that repeats the one before it with nothing read or shown between.
bool RepeatsLastPoll(const ClosePollTracker& polls) {
  // Both halves are needed: a pad or key read clears the flag, and a newly presented frame changes
  // the count.
  return polls.lastWasClosePoll && polls.framesAtLastPoll == kit::PresentedFrameCount();
}

void NotePoll(ClosePollTracker& polls, bool closed) {
  polls.lastWasClosePoll = true;
  polls.lastClosed = closed;
  polls.framesAtLastPoll = kit::PresentedFrameCount();
  ++polls.pollsInFile;
}

bool CheckDue(const ClosePollTracker& polls, uint32_t interval) {
  // Counts polls in the file, not calls: with an interval of 60, a check follows the 60th, 120th
  // and 180th recorded poll. The interval must not be 0.
  return polls.pollsInFile % interval == 0;
}

uint64_t CurrentCheck() { return PlayStateChecksum(playerShip, gameProgress); }

void Stop(PlaybackInput& playback, const std::string& reason) {
  // Keeps the first reason, since later mismatches tend to follow from it.
  if (playback.stopped) return;
  playback.stopped = true;
  playback.failure = reason;
}

std::string FrameText() { return "frame " + std::to_string(kit::PresentedFrameCount()); }

// The next record of the file, decoded once.
const ReplayRecord* Peek(PlaybackInput& playback) {
  if (playback.stopped) return nullptr;
  // Decoding moves the decoder on and overwrites its pad or keys, so a record that was only looked
  // at is held here until Take uses it up.
  if (!playback.haveNext) {
    std::string error;
    if (!DecodeNextRecord(playback.decoder, playback.next, error)) {
      Stop(playback, error);
      return nullptr;
    }
    playback.haveNext = true;
  }
  return &playback.next;
}

// Takes the next record when it is of the kind the game asks for; a record of
// another kind means the game no longer does what the recorded run did.
const ReplayRecord* Take(PlaybackInput& playback, ReplayRecordKind wanted) {
  const ReplayRecord* record = Peek(playback);
  if (record == nullptr) return nullptr;
  if (record->kind != wanted) {
    // The end mark was met, but Stop still sets a failure, so PlaybackComplete answers false.
    if (record->kind == ReplayRecordKind::End) playback.reachedEnd = true;
    Stop(playback, "the replay has desynchronised at " + FrameText() + ": the game asked for " +
                       ReplayRecordName(wanted) + " where the recording holds " +
                       ReplayRecordName(record->kind));
    return nullptr;
  }
  // Frees the slot without clearing it: the returned record stays readable until the next Peek
  // decodes over it.
  playback.haveNext = false;
  return record;
}

void VerifyCheckIfDue(PlaybackInput& playback) {
  if (!CheckDue(playback.polls, playback.checkInterval)) return;
  const ReplayRecord* record = Take(playback, ReplayRecordKind::Check);
  if (record == nullptr) return;
  if (record->check != CurrentCheck()) {
    Stop(playback, "the replay has desynchronised at " + FrameText() +
                       ": the play state differs from the recorded run");
  }
}

bool IsClosePoll(const ReplayRecord& record) {
  return record.kind == ReplayRecordKind::WindowOpen ||
         record.kind == ReplayRecordKind::WindowClosed;
}

// The kit's joystick state and the replay's record of it have the same
// fields under the same names.
template <typename From, typename To>
void CopyPadFields(const From& from, To& to) {
  to.X = from.X;
  to.Y = from.Y;
  to.Z = from.Z;
  to.Rx = from.Rx;
  to.Ry = from.Ry;
  to.Rz = from.Rz;
  for (int i = 0; i < 2; ++i) to.Slider[i] = from.Slider[i];
  for (int i = 0; i < 4; ++i) to.POV[i] = from.POV[i];
  for (int i = 0; i < 32; ++i) to.Buttons[i] = from.Buttons[i];
}

PadState PadRecordOf(const DINPUT_JOYSTATE& state) {
  PadState pad;
  CopyPadFields(state, pad);
  return pad;
}

DINPUT_JOYSTATE JoystateOf(const PadState& pad) {
  // Starts from the kit's empty state, so anything CopyPadFields does not set still has a defined
  // value.
  DINPUT_JOYSTATE state = kit::EmptyJoypadState();
  CopyPadFields(pad, state);
  return state;
}

}  // namespace

RecordingInput::RecordingInput(kit::InputSource& devices, ReplayEncoder& encoder,
                               uint32_t checkInterval)
    : devices(devices), encoder(encoder), checkInterval(checkInterval) {}

int RecordingInput::ReadJoypad(DINPUT_JOYSTATE& state) {
  const int result = devices.ReadJoypad(state);
  AddJoypadRead(encoder, result, PadRecordOf(state));
  NoteRead(polls);
  return result;
}

void RecordingInput::ReadKeys(char keys[256]) {
  devices.ReadKeys(keys);
  AddKeysRead(encoder, keys);
  NoteRead(polls);
}

int RecordingInput::ReadAnyKey(int checkType) {
  const int result = devices.ReadAnyKey(checkType);
  AddAnyKeyRead(encoder, checkType, result);
  NoteRead(polls);
  return result;
}

void RecordingInput::CopyClosingAtNextPoll(std::function<void(const std::string&)> receive) {
  closingCopyReceiver = std::move(receive);
}

namespace {

// The bytes the recorder would finish with if this poll found the window closed.
std::string ClosingCopy(const RecordingInput& recorder) {
  // Works on copies of the encoder and tracker, so the real recording goes on as if nothing had
  // been finished.
  ReplayEncoder copy = recorder.encoder;
  ClosePollTracker polls = recorder.polls;
  // When the last poll already found the window closed and this one repeats it, the closing is in
  // the file and a second record would be one too many.
  if (!(RepeatsLastPoll(polls) && polls.lastClosed)) {
    AddClosePoll(copy, true);
    NotePoll(polls, true);
    if (CheckDue(polls, recorder.checkInterval)) AddCheck(copy, CurrentCheck());
  }
  FinishReplay(copy);
  // A member of a local is not moved on return by itself; without std::move the whole recording
  // would be copied again.
  return std::move(copy.bytes);
}

}  // namespace

bool RecordingInput::ReadCloseRequested() {
  if (closingCopyReceiver) {
    // Taken out and cleared before the call, so it runs once and may itself ask for a copy at a
    // later poll.
    const auto receive = std::move(closingCopyReceiver);
    closingCopyReceiver = nullptr;
    receive(ClosingCopy(*this));
  }
  const bool closed = devices.ReadCloseRequested();
  // Three polls in a row that find the window open leave one record. If the third finds it closed,
  // that change is recorded, and counts towards the next check.
  if (RepeatsLastPoll(polls) && closed == polls.lastClosed) return closed;
  AddClosePoll(encoder, closed);
  NotePoll(polls, closed);
  if (CheckDue(polls, checkInterval)) AddCheck(encoder, CurrentCheck());
  return closed;
}

PlaybackInput::PlaybackInput(const LoadedReplay& replay, bool watchDevices)
    : checkInterval(replay.header.checkInterval),
      watchDevices(watchDevices),
      pauseKeyPlays(replay.header.formatVersion >= FirstVersionWithPauseKey) {
  StartDecoding(decoder, replay);
}

int PlaybackInput::ReadJoypad(DINPUT_JOYSTATE& state) {
  NoteRead(polls);
  // Take must succeed before decoder.pad is used, as it is what brings the matching values into
  // the decoder. After a stop the game gets an empty pad and -1.
  if (Take(*this, ReplayRecordKind::Joypad) == nullptr) {
    state = kit::EmptyJoypadState();
    return -1;
  }
  state = JoystateOf(decoder.pad);
  return decoder.padResult;
}

void PlaybackInput::ReadKeys(char keys[256]) {
  NoteRead(polls);
  if (Take(*this, ReplayRecordKind::Keys) == nullptr) return;
  for (int code = 0; code < 256; ++code) keys[code] = decoder.keys[code];
  // The recorded keys may hold P as pressed even where it had no effect, so it is cleared for
  // those versions.
  if (!pauseKeyPlays) keys[KEY_INPUT_P] = 0;
}

int PlaybackInput::ReadAnyKey(int checkType) {
  NoteRead(polls);
  const ReplayRecord* record = Take(*this, ReplayRecordKind::AnyKey);
  if (record == nullptr) return 0;
  if (record->checkType != checkType) {
    Stop(*this, "the replay has desynchronised at " + FrameText() +
                    ": the game polled other devices than the recorded run");
    return 0;
  }
  return record->result;
}

bool PlaybackInput::ReadCloseRequested() {
  if (watchDevices && !stopped && kit::DeviceInput().ReadCloseRequested()) {
    Stop(*this, "the replay was stopped before its end");
  }
  if (stopped) return true;
  const ReplayRecord* record = Peek(*this);
  if (record == nullptr) return true;
  // A plain end: stopped is set without a failure, which lets PlaybackComplete tell it from a
  // mismatch. This comes before the repeat test, so even a repeated poll closes the game here.
  if (record->kind == ReplayRecordKind::End) {
    reachedEnd = true;
    stopped = true;
    return true;
  }
  const bool recordedClosed = record->kind == ReplayRecordKind::WindowClosed;
  // A repeated poll answers as the one before, unless the recording shows the
  // window closing right there.
  if (RepeatsLastPoll(polls) && !(IsClosePoll(*record) && recordedClosed != polls.lastClosed)) {
    return polls.lastClosed;
  }
  if (Take(*this, recordedClosed ? ReplayRecordKind::WindowClosed : ReplayRecordKind::WindowOpen) ==
      nullptr) {
    return true;
  }
  NotePoll(polls, recordedClosed);
  VerifyCheckIfDue(*this);
  // The check just made may have stopped playback, and then the game must close although the
  // recorded window was open.
  return recordedClosed || stopped;
}

bool PlaybackComplete(PlaybackInput& playback) {
  if (!playback.stopped) {
    // The game ended on its own: the recording must have nothing left.
    const ReplayRecord* record = Peek(playback);
    // Leftover records are a failure even if all before them matched. A record that cannot be
    // decoded has already set one through Peek.
    if (record != nullptr && record->kind != ReplayRecordKind::End) {
      Stop(playback, std::string("the run ended before the recording: ") +
                         ReplayRecordName(record->kind) + " was never asked for");
    } else if (record != nullptr) {
      playback.reachedEnd = true;
    }
  }
  return playback.failure.empty() && playback.reachedEnd;
}
