// An input source whose state a test sets by hand, in place of the devices.
//
//   #include "testsupport/scripted_input.h"
//   testsupport::ScriptedInput input;
//   testsupport::ScopedInputSource use(input);   // installed until the end of the scope
//   input.keys[KEY_INPUT_W] = 1;
//   input.pad.X = 1000;                          // the pad is connected with a neutral record
//   input.padConnected = false;                  // ... or unplugged: -1 and the empty record
//   input.anyKey = 1;                            // what CheckHitKeyAll returns
//   input.closeRequested = true;                 // the window has been closed
//
// eachFrame, when set, runs at every ProcessMessage (before the close request
// is read), so a test can script input frame by frame; the counters say how
// often each part of the source was asked.
#pragma once

#include <functional>

#include "kit/kit.h"
#include "kit/kit_control.h"

namespace testsupport {

struct ScriptedInput final : kit::InputSource {
  DINPUT_JOYSTATE pad = kit::EmptyJoypadState();
  bool padConnected = true;
  char keys[256] = {};
  int anyKey = 0;
  bool closeRequested = false;
  std::function<void(ScriptedInput&)> eachFrame;

  int processMessageCalls = 0;
  int joypadReads = 0;
  int keyReads = 0;
  int anyKeyPolls = 0;

  int ReadJoypad(DINPUT_JOYSTATE& state) override;
  void ReadKeys(char keysOut[256]) override;
  int ReadAnyKey(int checkType) override;
  bool ReadCloseRequested() override;
};

// Installs a source for the lifetime of the scope, then puts the devices back.
struct ScopedInputSource {
  explicit ScopedInputSource(kit::InputSource& source);
  ~ScopedInputSource();
  ScopedInputSource(const ScopedInputSource&) = delete;
  ScopedInputSource& operator=(const ScopedInputSource&) = delete;
};

}  // namespace testsupport
