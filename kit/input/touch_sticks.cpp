/*
 * Merges the page's touch deflections into a pad record, using either the bindings passed in or
 * the shared set that SetTouchBindings replaces.
 */
#include "kit/input/touch_sticks.h"

#include <algorithm>

#include "kit/kit_control.h"

namespace kit::detail {
namespace {

constexpr unsigned char Pressed = 128;
constexpr int PadButtons = 32;

TouchBindings touchBindings;

// Pad and touch add up, then clamp: 800 and 500 give 1000, while 800 and -500 give 300.
int AddAxis(int padValue, int touchValue) {
  return std::clamp(padValue + touchValue, -FullStickDeflection, FullStickDeflection);
}

}  // namespace

void AddTouchSticks(const TouchSticks& sticks, const TouchBindings& bindings,
                    DINPUT_JOYSTATE& state) {
  if (!sticks.used) return;
  state.X = AddAxis(state.X, sticks.moveX);
  state.Y = AddAxis(state.Y, sticks.moveY);
  // A null member pointer means that no axis is bound, so that deflection is dropped.
  if (bindings.aimX != nullptr) state.*bindings.aimX = AddAxis(state.*bindings.aimX, sticks.aimX);
  if (bindings.aimY != nullptr) state.*bindings.aimY = AddAxis(state.*bindings.aimY, sticks.aimY);
  // Buttons count from 1, so 8 sets Buttons[7]; the default 0 fails the range check and presses
  // nothing.
  if (sticks.pauseDown && bindings.pauseButton >= 1 && bindings.pauseButton <= PadButtons) {
    state.Buttons[bindings.pauseButton - 1] = Pressed;
  }
}

void AddTouchSticks(const TouchSticks& sticks, DINPUT_JOYSTATE& state) {
  AddTouchSticks(sticks, touchBindings, state);
}

}  // namespace kit::detail

namespace kit {

void SetTouchBindings(const TouchBindings& bindings) { detail::touchBindings = bindings; }

}  // namespace kit
