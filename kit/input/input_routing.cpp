// The kit's input calls, answered by the installed input source.
#include "kit/input/input_internal.h"
#include "kit/kit.h"
#include "kit/kit_control.h"

namespace {

// Null stands for the device source. The pointer is only borrowed, so an installed source must
// stay alive until another one, or null, replaces it.
kit::InputSource* installedSource = nullptr;
bool useDirectInput = true;

}  // namespace

namespace kit::detail {

kit::InputSource& ActiveInputSource() {
  return installedSource != nullptr ? *installedSource : kit::DeviceInput();
}

}  // namespace kit::detail

namespace kit {

void SetInputSource(InputSource* source) { installedSource = source; }

DINPUT_JOYSTATE EmptyJoypadState() {
  DINPUT_JOYSTATE state{};
  // Zero would mean up, since POV counts hundredths of a degree clockwise from there; all bits set
  // means centred.
  for (unsigned int& pov : state.POV) pov = 0xFFFFFFFFu;
  return state;
}

}  // namespace kit

int GetJoypadDirectInputState(int inputType, DINPUT_JOYSTATE* state) {
  if (state == nullptr) return -1;
  *state = kit::EmptyJoypadState();
  // The record is already emptied here, so a caller that ignores the -1 still reads a centred pad.
  if (inputType != DX_INPUT_PAD1) return -1;
  const int result = kit::detail::ActiveInputSource().ReadJoypad(*state);
  // A failing source may have filled part of the record, so it is emptied again.
  if (result != 0) {
    *state = kit::EmptyJoypadState();
    return -1;
  }
  // Without DirectInput the hat is not reported.
  if (!useDirectInput) {
    for (unsigned int& pov : state->POV) pov = 0xFFFFFFFFu;
  }
  return 0;
}

int GetHitKeyStateAll(char* keyStateBuf) {
  if (keyStateBuf == nullptr) return -1;
  // Cleared first, so a source that writes only the keys held down leaves no stale entries.
  for (int i = 0; i < 256; ++i) keyStateBuf[i] = 0;
  kit::detail::ActiveInputSource().ReadKeys(keyStateBuf);
  return 0;
}

int CheckHitKeyAll(int checkType) { return kit::detail::ActiveInputSource().ReadAnyKey(checkType); }

int SetUseDirectInputFlag(int flag) {
  useDirectInput = flag != FALSE;
  return 0;
}
