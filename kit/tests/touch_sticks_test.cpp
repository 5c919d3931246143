// The page's touch sticks as the first pad: where each stick lands in the pad
// record, with and without a real pad's own sticks and buttons.
#include "kit/input/touch_sticks.h"

#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/kit_control.h"

namespace {

using kit::detail::AddTouchSticks;
using kit::detail::TouchSticks;

struct Axes {
  int x, y, z, rz;
};

struct TouchCase {
  const char* name;
  Axes pad;
  TouchSticks sticks;
  Axes expected;
};

TEST(TouchSticks, AddToThePadRecordAsItsTwoSticks) {
  const TouchCase cases[] = {
      {"move stick alone on X and Y",
       {0, 0, 0, 0},
       {true, 600, -250, 0, 0, false},
       {600, -250, 0, 0}},
      {"aim stick alone on Rz and Z",
       {0, 0, 0, 0},
       {true, 0, 0, -1000, 300, false},
       {0, 0, 300, -1000}},
      {"both sticks at once",
       {0, 0, 0, 0},
       {true, -707, 707, 1000, 0, false},
       {-707, 707, 0, 1000}},
      {"a pad's sticks and the touch sticks add up",
       {200, -100, 50, -400},
       {true, 300, 0, -100, 50, false},
       {500, -100, 100, -500}},
      {"never beyond a full deflection",
       {900, -900, 800, -800},
       {true, 500, -500, -500, 500, false},
       {1000, -1000, 1000, -1000}},
      {"untouched sticks leave the pad as it is",
       {900, -900, 800, -800},
       {false, 500, 500, 500, 500, true},
       {900, -900, 800, -800}},
  };
  for (const TouchCase& c : cases) {
    DINPUT_JOYSTATE state = kit::EmptyJoypadState();
    state.X = c.pad.x;
    state.Y = c.pad.y;
    state.Z = c.pad.z;
    state.Rz = c.pad.rz;
    AddTouchSticks(c.sticks, state);
    EXPECT_EQ(state.X, c.expected.x) << c.name;
    EXPECT_EQ(state.Y, c.expected.y) << c.name;
    EXPECT_EQ(state.Z, c.expected.z) << c.name;
    EXPECT_EQ(state.Rz, c.expected.rz) << c.name;
    EXPECT_EQ(state.Rx, 0) << c.name;
    EXPECT_EQ(state.Ry, 0) << c.name;
    EXPECT_EQ(state.POV[0], 0xFFFFFFFFu) << c.name;
    EXPECT_EQ(state.Buttons[9], c.sticks.used && c.sticks.pauseDown ? 128 : 0) << c.name;
  }
}

TEST(TouchSticks, ThePauseButtonIsThePadsStartAndKeepsItsOtherButtons) {
  DINPUT_JOYSTATE state = kit::EmptyJoypadState();
  state.Buttons[0] = 128;
  AddTouchSticks(TouchSticks{true, 0, 0, 0, 0, true}, state);
  // key.ini counts buttons from 1: the default PAUSE=10 is entry 9.
  EXPECT_EQ(state.Buttons[9], 128);
  EXPECT_EQ(state.Buttons[0], 128);
  for (int button = 1; button < 32; ++button) {
    if (button != 9) {
      EXPECT_EQ(state.Buttons[button], 0) << button;
    }
  }
  // A pad's own pause held, touch's up: still held.
  DINPUT_JOYSTATE held = kit::EmptyJoypadState();
  held.Buttons[9] = 128;
  AddTouchSticks(TouchSticks{true, 0, 0, 0, 0, false}, held);
  EXPECT_EQ(held.Buttons[9], 128);
}

}  // namespace
