/*
 * Answers the kit's input reads from fields a test sets, counting each request before answering
 * it.
 */
#include "testsupport/scripted_input.h"

namespace testsupport {

int ScriptedInput::ReadJoypad(DINPUT_JOYSTATE& state) {
  ++joypadReads;
  if (!padConnected) {
    state = kit::EmptyJoypadState();
    return -1;
  }
  state = pad;
  return 0;
}

void ScriptedInput::ReadKeys(char keysOut[256]) {
  ++keyReads;
  for (int i = 0; i < 256; ++i) keysOut[i] = keys[i];
}

int ScriptedInput::ReadAnyKey(int) {
  ++anyKeyPolls;
  return anyKey;
}

bool ScriptedInput::ReadCloseRequested() {
  ++processMessageCalls;
  // The count has already risen, so the hook sees processMessageCalls at 1 on the first frame.
  if (eachFrame) eachFrame(*this);
  return closeRequested;
}

ScopedInputSource::ScopedInputSource(kit::InputSource& source) { kit::SetInputSource(&source); }

// Scopes do not stack: null replaces whatever is installed, an outer scope's source included.
ScopedInputSource::~ScopedInputSource() { kit::SetInputSource(nullptr); }

}  // namespace testsupport
