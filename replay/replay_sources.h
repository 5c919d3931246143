// Input sources that record a run into a replay and play one back.
//
// Both count the window polls the same way: polls that follow one another
// with no read and no presented frame between them (the kit polls in a loop
// while its window is in the background) are one poll in the file, so a run
// recorded in a window plays back the same without one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kit/kit_control.h"
#include "replay/format/replay_file.h"

struct ClosePollTracker {
  bool lastWasClosePoll = false;
  bool lastClosed = false;
  int64_t framesAtLastPoll = -1;
  uint64_t pollsInFile = 0;
};

// Passes every read through from devices and adds it to the encoder, with a
// check of the play state after every checkInterval-th window poll.
struct RecordingInput final : kit::InputSource {
  RecordingInput(kit::InputSource& devices, ReplayEncoder& encoder, uint32_t checkInterval);

  int ReadJoypad(DINPUT_JOYSTATE& state) override;
  void ReadKeys(char keys[256]) override;
  int ReadAnyKey(int checkType) override;
  bool ReadCloseRequested() override;

  // At the next window poll, receive gets the replay as it would be had the
  // window closed there; the recording goes on as it was. A game over asks
  // for it, so that the finished run can be kept on its own.
  void CopyClosingAtNextPoll(std::function<void(const std::string&)> receive);

  kit::InputSource& devices;
  ReplayEncoder& encoder;
  uint32_t checkInterval;
  ClosePollTracker polls;
  std::function<void(const std::string&)> closingCopyReceiver;
};

// Answers every read from the replay. When the recorded reads run out, or the
// game asks for something the file does not hold next, or a state check
// differs, the window reads as closed; failure then holds the reason. With
// watchDevices, closing the real window (or a quit signal) stops the playback too.
struct PlaybackInput final : kit::InputSource {
  PlaybackInput(const LoadedReplay& replay, bool watchDevices);

  int ReadJoypad(DINPUT_JOYSTATE& state) override;
  void ReadKeys(char keys[256]) override;
  int ReadAnyKey(int checkType) override;
  bool ReadCloseRequested() override;

  ReplayDecoder decoder;
  uint32_t checkInterval;
  bool watchDevices;
  // False for a run recorded before P paused the game: its P is kept up.
  bool pauseKeyPlays;
  ReplayRecord next;
  bool haveNext = false;
  ClosePollTracker polls;
  bool stopped = false;
  bool reachedEnd = false;
  std::string failure;
};

// True when playback has consumed the whole recording without a fault;
// otherwise failure says why.
bool PlaybackComplete(PlaybackInput& playback);
