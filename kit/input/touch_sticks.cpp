#include "kit/input/touch_sticks.h"

#include <algorithm>

namespace kit::detail {
namespace {

constexpr int FullDeflection = FullStickDeflection;
// Button 10 (Start), as key.ini counts from 1.
constexpr int PauseButtonIndex = 9;
constexpr unsigned char Pressed = 128;

int AddAxis(int padValue, int touchValue) {
  return std::clamp(padValue + touchValue, -FullDeflection, FullDeflection);
}

}  // namespace

void AddTouchSticks(const TouchSticks& sticks, DINPUT_JOYSTATE& state) {
  if (!sticks.used) return;
  state.X = AddAxis(state.X, sticks.moveX);
  state.Y = AddAxis(state.Y, sticks.moveY);
  state.Rz = AddAxis(state.Rz, sticks.aimX);
  state.Z = AddAxis(state.Z, sticks.aimY);
  if (sticks.pauseDown) state.Buttons[PauseButtonIndex] = Pressed;
}

}  // namespace kit::detail
