// The kit's own input source: the keyboard, the mouse, the pads (the page's
// touch sticks among them) and the window's close, as the SDL events report
// them.
#include "kit/input/input_devices.h"

#include <SDL2/SDL.h>

#include <array>
#include <cstring>

#include "kit/input/input_internal.h"
#include "kit/input/keycodes.h"
#include "kit/input/touch_sticks.h"
#include "kit/kit_control.h"

namespace kit::detail {
namespace {

// The any-key poll's kinds of input, as CheckHitKeyAll's check type combines them.
constexpr int CheckKeyboard = 1;
constexpr int CheckPad = 2;
constexpr int CheckMouse = 4;

struct DeviceState {
  std::array<bool, SDL_NUM_SCANCODES> keyDown{};
  Uint32 mouseButtonsDown = 0;
  bool cursorInWindow = true;
  bool closeRequested = false;
  bool padSubsystemStarted = false;
};

DeviceState devices;

void SetKey(SDL_Scancode scancode, bool down) {
  if (scancode >= 0 && scancode < SDL_NUM_SCANCODES) devices.keyDown[scancode] = down;
}

void SetMouseButton(Uint8 button, bool down) {
  if (button == 0 || button > 31) return;
  Uint32 bit = 1u << button;
  devices.mouseButtonsDown =
      down ? devices.mouseButtonsDown | bit : devices.mouseButtonsDown & ~bit;
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_ENTER:
      devices.cursorInWindow = true;
      break;
    case SDL_WINDOWEVENT_LEAVE:
      devices.cursorInWindow = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Keys released while another window has the focus never report it.
      devices.keyDown.fill(false);
      devices.mouseButtonsDown = 0;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      devices.closeRequested = true;
      break;
    default:
      break;
  }
}

bool AnyKeyboardKeyDown() {
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    if (devices.keyDown[scancode] && !IsLockingKey(static_cast<SDL_Scancode>(scancode))) {
      return true;
    }
  }
  return false;
}

struct DeviceInputSource final : InputSource {
  // A plugged-in pad and the touch sticks read as one pad.
  int ReadJoypad(DINPUT_JOYSTATE& state) override {
    const int padResult = ReadFirstPad(state);
    const TouchSticks sticks = ReadTouchSticks();
    AddTouchSticks(sticks, state);
    return sticks.used ? 0 : padResult;
  }

  void ReadKeys(char keys[256]) override {
    std::memset(keys, 0, 256);
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
      if (!devices.keyDown[scancode]) continue;
      int code = DirectInputKeyCode(static_cast<SDL_Scancode>(scancode));
      if (code != 0) keys[code] = 1;
    }
  }

  int ReadAnyKey(int checkType) override {
    if ((checkType & CheckKeyboard) && AnyKeyboardKeyDown()) return CheckKeyboard;
    if ((checkType & CheckPad) && (AnyPadInputDown() || TouchDown())) return CheckPad;
    if ((checkType & CheckMouse) && devices.cursorInWindow && devices.mouseButtonsDown != 0) {
      return CheckMouse;
    }
    return 0;
  }

  bool ReadCloseRequested() override { return devices.closeRequested; }
};

}  // namespace

void SetInputHints() {
  // Face buttons by their position, whatever letters a pad prints on them,
  // and pads keep working with no focused window (headless runs).
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
#ifdef __EMSCRIPTEN__
  // In a page the game's keys are the picture's: typed into the page's fields
  // and buttons they stay theirs.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
#endif
}

void StartInput() {
  StopInput();
  devices.padSubsystemStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (devices.padSubsystemStarted) OpenPads();
}

void StopInput() {
  ClosePads();
  if (devices.padSubsystemStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  devices = DeviceState{};
}

void HandleInputEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      SetKey(event.key.keysym.scancode, event.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      SetMouseButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
    case SDL_QUIT:
      devices.closeRequested = true;
      break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      HandlePadEvent(event);
      break;
    default:
      break;
  }
}

}  // namespace kit::detail

namespace kit {

InputSource& DeviceInput() {
  static detail::DeviceInputSource source;
  return source;
}

}  // namespace kit
