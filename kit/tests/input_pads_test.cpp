// Pads through SDL's virtual joysticks: a game controller SDL knows by layout,
// and a plain joystick read by raw axes, buttons and hats.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "kit/input/input_devices.h"
#include "kit/input/input_internal.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "testsupport/headless_kit.h"

namespace {

using kit::detail::PovCentred;

// Fixture that plugs in virtual SDL devices and moves their controls through its own joystick
// handles, while the kit opens the same devices for itself. A change made through a handle is seen
// by the kit only after ProcessMessage, which ReadPad calls first. CheckHitKeyAll does not pump,
// so it has to come after a ReadPad.
class PadTest : public testsupport::HeadlessKitTest {
 protected:
  void SetUp() override {
    testsupport::HeadlessKitTest::SetUp();
    kit::detail::StopInput();
    kit::detail::StartInput();
    // Handles any plug-in events that are already waiting, so that the count below includes pads
    // present from the start.
    ProcessMessage();
    // A real pad would take the place of pad 1, the one ReadPad looks at. Skipping in SetUp keeps
    // the test body from running.
    if (kit::detail::ConnectedPadCount() > 0) GTEST_SKIP() << "a real pad is connected";
  }

  void TearDown() override {
    for (SDL_Joystick* joystick : attached) {
      // The id must be read before the close, because the handle is no longer valid afterwards.
      SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
      SDL_JoystickClose(joystick);
      // Detach leaves the list alone, so this loop can go on over it; Unplug would erase from it.
      Detach(id);
    }
    // Lets the kit see the removals before the test ends.
    ProcessMessage();
  }

  // A virtual game controller with every button and axis; its buttons and axes
  // are numbered as SDL's controller buttons and axes.
  SDL_Joystick* AttachController() {
    // Fields not set below must be zero, and SDL checks the version to know which layout of the
    // struct it was given.
    SDL_VirtualJoystickDesc desc;
    std::memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual controller";
    // The virtual triggers span the whole axis range: released is its low end.
    return Attach(desc, {{SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768},
                         {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768}});
  }

  struct AxisValue {
    int axis;
    Sint16 value;
  };

  SDL_Joystick* AttachJoystick(int axes, int buttons, int hats,
                               std::initializer_list<AxisValue> restingAxes = {}) {
    SDL_VirtualJoystickDesc desc;
    std::memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // Any type other than game controller will do here: it keeps the device on the raw path, where
    // axes, buttons and hats go by number.
    desc.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = "virtual joystick";
    return Attach(desc, restingAxes);
  }

  // Plugs the device in with its axes already at their resting values, as a
  // real device reports them when it is opened.
  SDL_Joystick* Attach(const SDL_VirtualJoystickDesc& desc,
                       std::initializer_list<AxisValue> restingAxes) {
    // Returns the new device's index, or a negative value on failure. The function returns a
    // pointer, so it cannot use ASSERT macros; it reports the failure and returns null, which the
    // tests check for.
    int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    if (index < 0) return nullptr;
    if (restingAxes.size() != 0) {
      // The resting values are set through a short-lived first handle, so that the lasting one and
      // the kit's own find them in place. A controller trigger left at 0 would otherwise start out
      // half pulled.
      SDL_Joystick* setup = SDL_JoystickOpen(index);
      for (const AxisValue& resting : restingAxes) {
        SDL_JoystickSetVirtualAxis(setup, resting.axis, resting.value);
      }
      SDL_JoystickClose(setup);
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    EXPECT_NE(joystick, nullptr) << SDL_GetError();
    // Only handles that were really opened are kept, since TearDown closes whatever is in the
    // list.
    if (joystick != nullptr) attached.push_back(joystick);
    // The kit opens the pad when the message pump hands it the plug-in.
    EXPECT_EQ(ProcessMessage(), 0);
    return joystick;
  }

  void Unplug(SDL_Joystick* joystick) {
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    // Taken off the list before closing, so that TearDown does not close the same handle twice.
    // The kit learns of the removal at the next pump, usually in ReadPad.
    std::erase(attached, joystick);
    SDL_JoystickClose(joystick);
    Detach(id);
  }

  static void Detach(SDL_JoystickID id) {
    // Device indices shift as pads come and go, so the current index is looked up from the id,
    // which stays the same. An id that is no longer present detaches nothing.
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
      if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
    }
  }

  static DINPUT_JOYSTATE ReadPad(int expectedResult = 0) {
    EXPECT_EQ(ProcessMessage(), 0);
    // Left uninitialised because the call fills the record even when it returns -1, as the test
    // that unplugs the last pad relies on.
    DINPUT_JOYSTATE state;
    EXPECT_EQ(GetJoypadDirectInputState(DX_INPUT_PAD1, &state), expectedResult);
    return state;
  }

  static std::vector<int> ButtonsDown(const DINPUT_JOYSTATE& state) {
    std::vector<int> down;
    // Gives zero-based button indices in ascending order, so button 10 of a pad appears as 9.
    for (int i = 0; i < 32; ++i) {
      if (state.Buttons[i] != 0) down.push_back(i);
    }
    return down;
  }

  // Handles opened by Attach and owned by the fixture until Unplug or TearDown closes them.
  std::vector<SDL_Joystick*> attached;
};

bool SameRecord(const DINPUT_JOYSTATE& a, const DINPUT_JOYSTATE& b) {
  // Compares every byte, so a stray value in any field counts, including those that no test names.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(PadTest, ControllerAtRestGivesTheCentredRecord) {
  ASSERT_NE(AttachController(), nullptr);
  DINPUT_JOYSTATE state = ReadPad();
  EXPECT_EQ(kit::detail::ConnectedPadCount(), 1);
  // This also covers the triggers: at their low end they must not show up as pressed buttons.
  EXPECT_TRUE(SameRecord(state, kit::EmptyJoypadState()));
  EXPECT_EQ(CheckHitKeyAll(7), 0);
}

TEST_F(PadTest, ControllerSticksGoOnXYAndRzZ) {
  SDL_Joystick* pad = AttachController();
  ASSERT_NE(pad, nullptr);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 16384);
  // The right stick is split: its horizontal axis goes to Rz and its vertical one to Z, while Rx
  // and Ry stay 0.
  DINPUT_JOYSTATE state = ReadPad();
  EXPECT_EQ(state.X, 1000);
  EXPECT_EQ(state.Y, -1000);
  EXPECT_EQ(state.Rz, -1000);
  EXPECT_EQ(state.Z, kit::detail::ScaleAxis(16384));
  EXPECT_EQ(state.Rx, 0);
  EXPECT_EQ(state.Ry, 0);
  // Mask 2 asks about pads only, so here it is the deflected sticks that count as a press.
  EXPECT_NE(CheckHitKeyAll(2), 0);

  // A stick that drifts a little off centre reads 0 and is no press.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 2500);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -2500);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 0);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 3000);
  state = ReadPad();
  EXPECT_EQ(state.X, 0);
  EXPECT_EQ(state.Y, 0);
  EXPECT_EQ(state.Z, 0);
  EXPECT_EQ(CheckHitKeyAll(2), 0);
}

TEST_F(PadTest, ControllerButtonsByPosition) {
  SDL_Joystick* pad = AttachController();
  ASSERT_NE(pad, nullptr);
  struct ButtonCase {
    SDL_GameControllerButton button;
    int index;
  };
  // Face buttons are numbered clockwise from the top. Indices 6 and 7 are missing because the
  // triggers fill them, and the d-pad because it reports as a hat.
  const ButtonCase cases[] = {
      {SDL_CONTROLLER_BUTTON_Y, 0},  // top: button 1, aims up
      {SDL_CONTROLLER_BUTTON_B, 1},  // right: button 2, aims right
      {SDL_CONTROLLER_BUTTON_A, 2},  // bottom: button 3, aims down
      {SDL_CONTROLLER_BUTTON_X, 3},  // left: button 4, aims left
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5},
      {SDL_CONTROLLER_BUTTON_BACK, 8},
      {SDL_CONTROLLER_BUTTON_START, 9},  // button 10, pauses
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, 10},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 11},
  };
  for (const ButtonCase& c : cases) {
    SDL_JoystickSetVirtualButton(pad, c.button, SDL_PRESSED);
    DINPUT_JOYSTATE state = ReadPad();
    EXPECT_EQ(ButtonsDown(state), std::vector<int>{c.index})
        << SDL_GameControllerGetStringForButton(c.button);
    EXPECT_NE(CheckHitKeyAll(7), 0) << SDL_GameControllerGetStringForButton(c.button);
    // Each button is released before the next is pressed, so the list holds one index at a time.
    SDL_JoystickSetVirtualButton(pad, c.button, SDL_RELEASED);
    state = ReadPad();
    EXPECT_EQ(ButtonsDown(state), std::vector<int>{});
    EXPECT_EQ(CheckHitKeyAll(7), 0) << SDL_GameControllerGetStringForButton(c.button);
  }
}

TEST_F(PadTest, ControllerTriggersPressButtonsSevenAndEight) {
  SDL_Joystick* pad = AttachController();
  ASSERT_NE(pad, nullptr);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  EXPECT_EQ(ButtonsDown(ReadPad()), std::vector<int>{6});
  // The left trigger is let go first; otherwise 6 would be listed along with 7.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
  EXPECT_EQ(ButtonsDown(ReadPad()), std::vector<int>{7});
  // Slightly above the released end of -32768, a trigger must still count as up.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -30000);
  EXPECT_EQ(ButtonsDown(ReadPad()), std::vector<int>{});
  EXPECT_EQ(CheckHitKeyAll(2), 0);
}

TEST_F(PadTest, ControllerDPadIsTheHat) {
  SDL_Joystick* pad = AttachController();
  ASSERT_NE(pad, nullptr);
  struct DPadCase {
    bool up, right, down, left;
    unsigned int pov;
  };
  const DPadCase cases[] = {
      {true, false, false, false, 0},           {true, true, false, false, 4500},
      {false, true, false, false, 9000},        {false, true, true, false, 13500},
      {false, false, true, false, 18000},       {false, false, true, true, 22500},
      {false, false, false, true, 27000},       {true, false, false, true, 31500},
      {false, false, false, false, PovCentred},
  };
  // All four directions are set on every round, so nothing is left over from the previous case.
  // The last case has none and must return to centred.
  for (const DPadCase& c : cases) {
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, c.up);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, c.right);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, c.down);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, c.left);
    DINPUT_JOYSTATE state = ReadPad();
    EXPECT_EQ(state.POV[0], c.pov) << c.pov;
    EXPECT_EQ(state.POV[1], PovCentred);
    // The d-pad is a direction, not a button.
    EXPECT_EQ(ButtonsDown(state), std::vector<int>{}) << c.pov;
    // The poll must agree with the hat: any direction counts as a press, including up, whose value
    // is 0.
    EXPECT_EQ(CheckHitKeyAll(2) != 0, c.pov != PovCentred) << c.pov;
  }
}

TEST_F(PadTest, JoystickGivesItsRawAxesButtonsAndHatsInOrder) {
  SDL_Joystick* pad = AttachJoystick(8, 12, 2);
  ASSERT_NE(pad, nullptr);
  // Neighbouring axes get different values, so two of them swapped would show. Both -32767 and
  // -32768 appear, and both scale to -1000.
  const Sint16 raw[] = {32767, -32768, 16384, -16384, 32767, -32767, 32767, -32768};
  for (int axis = 0; axis < 8; ++axis) SDL_JoystickSetVirtualAxis(pad, axis, raw[axis]);
  SDL_JoystickSetVirtualButton(pad, 0, SDL_PRESSED);
  // Button 11 is the last of the twelve, so the whole range has to be carried over.
  SDL_JoystickSetVirtualButton(pad, 11, SDL_PRESSED);
  SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_LEFTDOWN);
  SDL_JoystickSetVirtualHat(pad, 1, SDL_HAT_UP);
  DINPUT_JOYSTATE state = ReadPad();
  // The order in which raw axes 0 to 7 fill the record, with the two sliders last.
  const int axes[] = {state.X,  state.Y,  state.Z,         state.Rx,
                      state.Ry, state.Rz, state.Slider[0], state.Slider[1]};
  for (int axis = 0; axis < 8; ++axis) {
    EXPECT_EQ(axes[axis], kit::detail::ScaleAxis(raw[axis])) << "axis " << axis;
  }
  EXPECT_EQ(ButtonsDown(state), (std::vector<int>{0, 11}));
  EXPECT_EQ(state.POV[0], 22500u);
  EXPECT_EQ(state.POV[1], 0u);
  // The joystick has two hats, so the third entry must stay centred and not read 0, which would
  // mean up.
  EXPECT_EQ(state.POV[2], PovCentred);
}

TEST_F(PadTest, JoystickAxisRestingAtItsEndIsNoPress) {
  // An analogue trigger that rests at one end of its range.
  SDL_Joystick* pad = AttachJoystick(3, 4, 0, {{2, -32768}});
  ASSERT_NE(pad, nullptr);
  DINPUT_JOYSTATE state = ReadPad();
  // The record shows the axis where it really is, yet the poll below sees no press. The poll
  // therefore has to measure movement from the resting position and not from zero.
  EXPECT_EQ(state.Z, -1000);
  EXPECT_EQ(CheckHitKeyAll(2), 0);
  SDL_JoystickSetVirtualAxis(pad, 2, 32767);
  ReadPad();
  EXPECT_NE(CheckHitKeyAll(2), 0);
  // Back at its resting end, the axis stops counting, so the press does not stick.
  SDL_JoystickSetVirtualAxis(pad, 2, -32768);
  ReadPad();
  EXPECT_EQ(CheckHitKeyAll(2), 0);
  // Axis 0 rests at its centre, so it counts once it is pushed far enough from there.
  SDL_JoystickSetVirtualAxis(pad, 0, 30000);
  ReadPad();
  EXPECT_NE(CheckHitKeyAll(2), 0);
}

TEST_F(PadTest, PadsComeAndGoWhileRunning) {
  SDL_Joystick* first = AttachJoystick(2, 4, 0);
  ASSERT_NE(first, nullptr);
  ReadPad();
  SDL_Joystick* second = AttachController();
  ASSERT_NE(second, nullptr);
  // The two pads hold different buttons, 1 on the first and Start, index 9, on the second, so the
  // index read tells which pad answered.
  SDL_JoystickSetVirtualButton(first, 1, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
  EXPECT_EQ(ButtonsDown(ReadPad()), std::vector<int>{1}) << "pad 1 is the first connected";
  EXPECT_EQ(kit::detail::ConnectedPadCount(), 2);

  Unplug(first);
  // The second pad's button was held all along and shows without a new press once that pad becomes
  // pad 1.
  EXPECT_EQ(ButtonsDown(ReadPad()), std::vector<int>{9}) << "the second moves up to pad 1";
  EXPECT_EQ(kit::detail::ConnectedPadCount(), 1);

  Unplug(second);
  // With no pad left the call must return -1 and still give the empty record.
  DINPUT_JOYSTATE state = ReadPad(-1);
  EXPECT_TRUE(SameRecord(state, kit::EmptyJoypadState()));
  EXPECT_EQ(kit::detail::ConnectedPadCount(), 0);
  EXPECT_EQ(CheckHitKeyAll(7), 0);
}

}  // namespace
