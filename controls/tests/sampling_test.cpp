/*
 * Drives SampleControls with a scripted pad and keyboard and checks the move and aim vectors and
 * the pause counter. Each test changes the scripted input, samples once per simulated frame and
 * reads the result from the same ControlState, so input and pause count persist until the test
 * changes them. A full deflection is 1000, and the sums show that the sources add without a clamp.
 */
#include "controls/sampling.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kit/kit_control.h"
#include "testsupport/scripted_input.h"

namespace {

class SamplingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUseDirectInputFlag(TRUE);
    // The same bindings as the defaults of key.ini. Button numbers count from 1, so button 10 is
    // Buttons[9] in the tests below.
    controls.attackUp = 1;
    controls.attackDown = 3;
    controls.attackLeft = 4;
    controls.attackRight = 2;
    controls.pauseButton = 10;
    controls.attackAxisX = PadAxisRz;
    controls.attackAxisY = PadAxisZ;
    controls.useDirectInput = true;
  }
  // A reference to the live scripted pad: what a test sets stays set for the following samples.
  DINPUT_JOYSTATE& Pad() { return input.pad; }

  // Must be declared before use, which is built from it and is destroyed first.
  testsupport::ScriptedInput input;
  testsupport::ScopedInputSource use{input};
  ControlState controls{};
};

TEST_F(SamplingTest, NothingHeldGivesZeroVectors) {
  // Stale values that a sample must overwrite; were it to add to them, 55 would remain.
  controls.moveX = controls.moveY = controls.aimX = controls.aimY = 55;
  controls.pauseHeld = 7;
  input.padConnected = false;
  SampleControls(controls);
  EXPECT_EQ(controls.moveX, 0);
  EXPECT_EQ(controls.moveY, 0);
  EXPECT_EQ(controls.aimX, 0);
  EXPECT_EQ(controls.aimY, 0);
  EXPECT_EQ(controls.pauseHeld, 0);

  input.padConnected = true;  // a pad at rest changes nothing
  SampleControls(controls);
  EXPECT_EQ(controls.moveX, 0);
  EXPECT_EQ(controls.moveY, 0);
  EXPECT_EQ(controls.aimX, 0);
  EXPECT_EQ(controls.aimY, 0);
}

TEST_F(SamplingTest, KeysAddFullDeflections) {
  const struct {
    int key;
    int moveX, moveY, aimX, aimY;
  } cases[] = {
      {KEY_INPUT_D, 1000, 0, 0, 0},     {KEY_INPUT_A, -1000, 0, 0, 0},
      {KEY_INPUT_S, 0, 1000, 0, 0},     {KEY_INPUT_W, 0, -1000, 0, 0},
      {KEY_INPUT_RIGHT, 0, 0, 1000, 0}, {KEY_INPUT_LEFT, 0, 0, -1000, 0},
      {KEY_INPUT_DOWN, 0, 0, 0, 1000},  {KEY_INPUT_UP, 0, 0, 0, -1000},
      {KEY_INPUT_SPACE, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Clears the key of the previous case, so that just one key is down.
    std::memset(input.keys, 0, sizeof input.keys);
    input.keys[c.key] = 1;
    SampleControls(controls);
    EXPECT_EQ(controls.moveX, c.moveX) << "key " << c.key;
    EXPECT_EQ(controls.moveY, c.moveY) << "key " << c.key;
    EXPECT_EQ(controls.aimX, c.aimX) << "key " << c.key;
    EXPECT_EQ(controls.aimY, c.aimY) << "key " << c.key;
    EXPECT_EQ(controls.keys[c.key], 1);
  }
}

TEST_F(SamplingTest, StickKeyAndHatAddUp) {
  Pad().X = 1000;
  input.keys[KEY_INPUT_D] = 1;
  SampleControls(controls);
  // The stick's 1000 plus 1000 from D; the hat below adds a third 1000.
  EXPECT_EQ(controls.moveX, 2000);

  Pad().POV[0] = 9000;
  SampleControls(controls);
  EXPECT_EQ(controls.moveX, 3000);
  EXPECT_EQ(controls.moveY, 0);

  // Opposite keys cancel, leaving the stick.
  Pad().POV[0] = 0xFFFFFFFFu;
  Pad().X = 300;
  input.keys[KEY_INPUT_A] = 1;
  SampleControls(controls);
  // 300 from the stick, plus 1000 for D, minus 1000 for A.
  EXPECT_EQ(controls.moveX, 300);
}

TEST_F(SamplingTest, HatDirections) {
  const struct {
    unsigned int pov;
    int32_t moveX, moveY;
  } cases[] = {
      {0, 0, -1000},     {4500, 707, -707},   {9000, 1000, 0},
      {13500, 707, 707}, {18000, 0, 1000},    {22500, -707, 707},
      {27000, -1000, 0}, {31500, -707, -707}, {0xFFFFFFFFu, 0, 0},
  };
  for (const auto& c : cases) {
    Pad().POV[0] = c.pov;
    // A constant stick offset shows that the hat adds to the stick: for hat 4500, moveY is 100 -
    // 707 = -607.
    Pad().Y = 100;
    SampleControls(controls);
    EXPECT_EQ(controls.moveX, c.moveX) << "hat " << c.pov;
    EXPECT_EQ(controls.moveY, 100 + c.moveY) << "hat " << c.pov;
  }
}

TEST_F(SamplingTest, HatIgnoredWithoutDirectInput) {
  controls.useDirectInput = false;
  Pad().POV[0] = 4500;
  // The hat points up and right, which would give 707 and -707 if the flag were set.
  SampleControls(controls);
  EXPECT_EQ(controls.moveX, 0);
  EXPECT_EQ(controls.moveY, 0);
}

TEST_F(SamplingTest, OnlyTheFirstHatCounts) {
  Pad().POV[1] = 9000;
  SampleControls(controls);
  EXPECT_EQ(controls.moveX, 0);
}

TEST_F(SamplingTest, AimAxesFollowTheBindings) {
  Pad().Z = 250;
  Pad().Rx = 111;
  Pad().Ry = 222;
  Pad().Rz = -500;
  SampleControls(controls);
  // The bindings from SetUp send Rz to aimX and Z to aimY.
  EXPECT_EQ(controls.aimX, -500);
  EXPECT_EQ(controls.aimY, 250);

  const struct {
    int32_t axisX, axisY;
    int32_t aimX, aimY;
  } cases[] = {
      {PadAxisRx, PadAxisRy, 111, 222},
      {PadAxisZ, PadAxisRz, 250, -500},
      {7, -1, 0, 0},  // not a PadAxis code: no contribution
  };
  for (const auto& c : cases) {
    controls.attackAxisX = c.axisX;
    controls.attackAxisY = c.axisY;
    SampleControls(controls);
    EXPECT_EQ(controls.aimX, c.aimX) << c.axisX;
    EXPECT_EQ(controls.aimY, c.aimY) << c.axisY;
  }
}

TEST_F(SamplingTest, SticksXAndYAlwaysSteerNeverAim) {
  Pad().X = 600;
  Pad().Y = -400;
  SampleControls(controls);
  EXPECT_EQ(controls.moveX, 600);
  EXPECT_EQ(controls.moveY, -400);
  EXPECT_EQ(controls.aimX, 0);
  EXPECT_EQ(controls.aimY, 0);
}

TEST_F(SamplingTest, AimButtonsAxisAndArrowsAddUp) {
  const struct {
    int button;  // 1-based
    int32_t aimX, aimY;
  } cases[] = {{1, 0, -1000}, {2, 1000, 0}, {3, 0, 1000}, {4, -1000, 0}, {5, 0, 0}};
  for (const auto& c : cases) {
    DINPUT_JOYSTATE& pad = Pad();
    // Releases the button of the previous case; otherwise up and down, or left and right, would
    // add together.
    pad = kit::EmptyJoypadState();
    // Any value but 0 counts as down: 128 here, 1 in the checks below.
    pad.Buttons[c.button - 1] = 128;
    SampleControls(controls);
    EXPECT_EQ(controls.aimX, c.aimX) << "button " << c.button;
    EXPECT_EQ(controls.aimY, c.aimY) << "button " << c.button;
  }

  // Axis, button and arrow together reach three deflections.
  Pad() = kit::EmptyJoypadState();
  Pad().Rz = 1000;
  Pad().Buttons[1] = 1;
  input.keys[KEY_INPUT_RIGHT] = 1;
  SampleControls(controls);
  // 1000 each from the Rz axis, button 2 and the right arrow.
  EXPECT_EQ(controls.aimX, 3000);

  // Rebound buttons follow the bindings.
  controls.attackRight = 32;
  SampleControls(controls);
  // Button 2 is still down but no longer bound, which leaves the axis and the arrow.
  EXPECT_EQ(controls.aimX, 2000);
  // Button 32, the highest number that can be bound.
  Pad().Buttons[31] = 1;
  SampleControls(controls);
  EXPECT_EQ(controls.aimX, 3000);
}

TEST_F(SamplingTest, PauseCounterCountsToHundredAndResets) {
  Pad().Buttons[9] = 1;
  for (int frame = 1; frame <= 250; ++frame) {
    SampleControls(controls);
    // Rises by one per sample up to 100 at frame 100 and then stays there until frame 250.
    ASSERT_EQ(controls.pauseHeld, frame < 100 ? frame : 100) << "frame " << frame;
  }
  Pad().Buttons[9] = 0;
  SampleControls(controls);
  EXPECT_EQ(controls.pauseHeld, 0);
  Pad().Buttons[9] = 1;
  SampleControls(controls);
  EXPECT_EQ(controls.pauseHeld, 1);

  // Another button, or the button bound to pause elsewhere, does not count.
  controls.pauseButton = 32;
  // Button 10 is still held, but pause is now bound to 32, so the counter goes back to 0.
  SampleControls(controls);
  EXPECT_EQ(controls.pauseHeld, 0);
  Pad().Buttons[31] = 1;
  SampleControls(controls);
  EXPECT_EQ(controls.pauseHeld, 1);
}

// The P key is a second pause button: the pad's button, P, or both held all
// count as one press into the same counter.
TEST_F(SamplingTest, PKeyCountsIntoThePauseCounterLikeThePadButton) {
  // One sample with its expected count. In the third step both are held and the count rises by
  // one, from 2 to 3; near the end the press passes from the button to P without a gap and counts
  // on from 1 to 2.
  struct Step {
    bool button, pKey;
    int32_t pauseHeld;
  };
  const Step steps[] = {
      {false, true, 1}, {false, true, 2},  {true, true, 3},  {true, false, 4}, {false, false, 0},
      {false, true, 1}, {false, false, 0}, {true, false, 1}, {false, true, 2}, {false, false, 0},
  };
  int index = 0;
  for (const Step& step : steps) {
    Pad().Buttons[9] = step.button ? 1 : 0;
    input.keys[KEY_INPUT_P] = step.pKey ? 1 : 0;
    SampleControls(controls);
    EXPECT_EQ(controls.pauseHeld, step.pauseHeld) << "step " << index;
    ++index;
  }
  // P moves and aims nothing.
  EXPECT_EQ(controls.moveX, 0);
  EXPECT_EQ(controls.aimX, 0);

  // The last step left the counter at 0, so P alone has to reach the cap of 100 here.
  input.keys[KEY_INPUT_P] = 1;
  for (int frame = 1; frame <= 150; ++frame) SampleControls(controls);
  EXPECT_EQ(controls.pauseHeld, 100);
}

}  // namespace
