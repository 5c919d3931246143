// The control record: this frame's pad and keyboard, the move and aim vectors
// derived from them, the pause counter, and the pad bindings from key.ini.
#pragma once

#include <cstdint>

#include "kit/kit.h"

// Which pad axis feeds the aim vector.
enum PadAxis : int32_t {
  PadAxisZ = 0,
  PadAxisRx = 1,
  PadAxisRy = 2,
  PadAxisRz = 3,
};

struct ControlState {
  DINPUT_JOYSTATE pad;
  int32_t moveX;  // FullStickDeflection (kit/kit.h) = one full stick deflection, +x right
  int32_t moveY;  // +y down
  int32_t aimX;
  int32_t aimY;
  int32_t pauseHeld;  // consecutive samples with the pause button down, 0..100
  char keys[256];     // by DirectInput key code, 1 while down
  int32_t attackUp;   // pad button numbers, 1..32
  int32_t attackDown;
  int32_t attackLeft;
  int32_t attackRight;
  int32_t pauseButton;
  int32_t attackAxisX;  // PadAxis codes
  int32_t attackAxisY;
  bool useDirectInput;
};

// The one control record of the run, published by the program entry.
extern ControlState* controlState;
