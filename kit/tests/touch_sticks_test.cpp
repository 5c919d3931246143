// The page's touch sticks as the first pad: where each stick lands in the pad
// record, with and without a real pad's own sticks and buttons.
#include "kit/input/touch_sticks.h"

#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/kit_control.h"

namespace {

using kit::TouchBindings;
using kit::detail::AddTouchSticks;
using kit::detail::TouchSticks;

// key.ini's defaults: aim on Rz and Z, pause on button 10.
const TouchBindings DefaultBindings{10, &DINPUT_JOYSTATE::Rz, &DINPUT_JOYSTATE::Z};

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
    AddTouchSticks(c.sticks, DefaultBindings, state);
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
  AddTouchSticks(TouchSticks{true, 0, 0, 0, 0, true}, DefaultBindings, state);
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
  AddTouchSticks(TouchSticks{true, 0, 0, 0, 0, false}, DefaultBindings, held);
  EXPECT_EQ(held.Buttons[9], 128);
}

// A key.ini that moves the aim to other axes and the pause to another
// button: touch aims and pauses there, and leaves the default places alone.
TEST(TouchSticks, FollowTheBindingsKeyIniGives) {
  struct BindingCase {
    const char* name;
    TouchBindings bindings;
    int pauseEntry;  // -1: no button pressed
  };
  const BindingCase cases[] = {
      {"aim on Rx and Ry, pause on 1", {1, &DINPUT_JOYSTATE::Rx, &DINPUT_JOYSTATE::Ry}, 0},
      {"aim on Z and Rz swapped, pause on 32", {32, &DINPUT_JOYSTATE::Z, &DINPUT_JOYSTATE::Rz}, 31},
      {"a pause button outside 1..32 presses none",
       {33, &DINPUT_JOYSTATE::Rx, &DINPUT_JOYSTATE::Ry},
       -1},
  };
  for (const BindingCase& c : cases) {
    DINPUT_JOYSTATE state = kit::EmptyJoypadState();
    AddTouchSticks(TouchSticks{true, 100, 200, 700, -600, true}, c.bindings, state);
    EXPECT_EQ(state.X, 100) << c.name;
    EXPECT_EQ(state.Y, 200) << c.name;
    EXPECT_EQ(state.*c.bindings.aimX, 700) << c.name;
    EXPECT_EQ(state.*c.bindings.aimY, -600) << c.name;
    int otherAxes = 0;
    for (int DINPUT_JOYSTATE::*axis :
         {&DINPUT_JOYSTATE::Z, &DINPUT_JOYSTATE::Rx, &DINPUT_JOYSTATE::Ry, &DINPUT_JOYSTATE::Rz}) {
      if (axis != c.bindings.aimX && axis != c.bindings.aimY) otherAxes += state.*axis != 0 ? 1 : 0;
    }
    EXPECT_EQ(otherAxes, 0) << c.name;
    for (int entry = 0; entry < 32; ++entry) {
      EXPECT_EQ(state.Buttons[entry], entry == c.pauseEntry ? 128 : 0)
          << c.name << " button " << entry + 1;
    }
  }
}

// Before the game has said where they go, touch moves but neither aims nor pauses.
TEST(TouchSticks, WithoutBindingsOnlyMove) {
  DINPUT_JOYSTATE state = kit::EmptyJoypadState();
  AddTouchSticks(TouchSticks{true, 300, -300, 900, 900, true}, TouchBindings{}, state);
  EXPECT_EQ(state.X, 300);
  EXPECT_EQ(state.Y, -300);
  EXPECT_EQ(state.Z, 0);
  EXPECT_EQ(state.Rz, 0);
  for (unsigned char button : state.Buttons) EXPECT_EQ(button, 0);
}

}  // namespace
