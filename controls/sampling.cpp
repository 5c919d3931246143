/*
 * Builds one frame's move and aim vectors by adding up the pad's axes, its buttons, the keyboard
 * and the hat. SampleControls overwrites the vectors from the pad axes first and then adds the
 * other sources, so nothing carries over from the last frame except the pause counter. The sums
 * are not clamped: stick, key and hat to the right together give 3000. It works on the record it
 * is passed, not on controlState, which is null until it is published.
 */
#include "controls/sampling.h"

#include <numbers>

#include "world/play_math.h"

ControlState* controlState = nullptr;

namespace {

constexpr int32_t FullDeflection = FullStickDeflection;
constexpr int32_t MaxPauseHeld = 100;
constexpr unsigned int HatCentred = 0xFFFFFFFFu;

// Button numbers count from 1; a number outside 1..32 is never down.
bool ButtonDown(const DINPUT_JOYSTATE& pad, int32_t button) {
  // The range test comes first because it guards the index: button 32 reads Buttons[31], and 0
  // would read before the array.
  return button >= 1 && button <= 32 && pad.Buttons[button - 1] != 0;
}

int32_t PadAxisValue(const DINPUT_JOYSTATE& pad, int32_t axis) {
  switch (axis) {
    case PadAxisZ:
      return pad.Z;
    case PadAxisRx:
      return pad.Rx;
    case PadAxisRy:
      return pad.Ry;
    case PadAxisRz:
      return pad.Rz;
    // An unknown axis code contributes nothing.
    default:
      return 0;
  }
}

// Both keys down cancel to 0.
int32_t KeyDirection(const char* keys, int negativeKey, int positiveKey) {
  int32_t value = 0;
  if (keys[positiveKey] != 0) value += FullDeflection;
  if (keys[negativeKey] != 0) value -= FullDeflection;
  return value;
}

}  // namespace

void SampleControls(ControlState& controls) {
  GetJoypadDirectInputState(DX_INPUT_PAD1, &controls.pad);
  GetHitKeyStateAll(controls.keys);
  const DINPUT_JOYSTATE& pad = controls.pad;

  controls.moveX = pad.X;
  controls.moveY = pad.Y;
  controls.aimX = PadAxisValue(pad, controls.attackAxisX);
  controls.aimY = PadAxisValue(pad, controls.attackAxisY);

  if (ButtonDown(pad, controls.attackLeft)) controls.aimX -= FullDeflection;
  if (ButtonDown(pad, controls.attackRight)) controls.aimX += FullDeflection;
  if (ButtonDown(pad, controls.attackUp)) controls.aimY -= FullDeflection;
  if (ButtonDown(pad, controls.attackDown)) controls.aimY += FullDeflection;

  // P is the keyboard's pause button, for players without a pad.
  if (ButtonDown(pad, controls.pauseButton) || controls.keys[KEY_INPUT_P] != 0) {
    controls.pauseHeld += 1;
    // The cap keeps a long press at 100, so the counter cannot overflow; 1 marks the first sample
    // of a press.
    if (controls.pauseHeld > MaxPauseHeld) controls.pauseHeld = MaxPauseHeld;
  } else {
    controls.pauseHeld = 0;
  }

  controls.moveX += KeyDirection(controls.keys, KEY_INPUT_A, KEY_INPUT_D);
  controls.moveY += KeyDirection(controls.keys, KEY_INPUT_W, KEY_INPUT_S);
  controls.aimX += KeyDirection(controls.keys, KEY_INPUT_LEFT, KEY_INPUT_RIGHT);
  controls.aimY += KeyDirection(controls.keys, KEY_INPUT_UP, KEY_INPUT_DOWN);

  if (pad.POV[0] != HatCentred && controls.useDirectInput) {
    // The hat counts hundredths of a degree clockwise from up; the game's
    // angles start at +x, hence the quarter turn.
    const double hatAngle = (static_cast<double>(pad.POV[0]) - 9000.0) * std::numbers::pi / 18000.0;
    // The cast cuts toward zero. Hat 4500 (up and right) gives -45 degrees, so 707 and -707; hat 0
    // gives -90 degrees, so 0 and -1000, which is up because +y points down.
    controls.moveX += static_cast<int32_t>(PlayCos(hatAngle) * FullDeflection);
    controls.moveY += static_cast<int32_t>(PlaySin(hatAngle) * FullDeflection);
  }
}
