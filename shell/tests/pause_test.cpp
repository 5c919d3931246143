/*
 * Drives CheckPause with scripted input and checks when it pauses, how the pause ends and what it
 * draws. A call with pauseHeld at 1 enters a wait that first needs the button up and then a new
 * press; closing the window ends either half. The tests count message checks as wait steps, and
 * their eachFrame callback changes the button between steps.
 */
#include "shell/pause.h"

#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "shell/resources.h"
#include "shell/tests/white_picture.h"
#include "testsupport/headless_kit.h"
#include "testsupport/scripted_input.h"
#include "testsupport/temp_directory.h"

namespace {

using testsupport::ScriptedInput;

constexpr int PauseButtonIndex = 9;  // button 10, the default binding

class PauseTest : public testsupport::HeadlessKitTest {
 protected:
  void SetUp() override {
    HeadlessKitTest::SetUp();
    kit::SetInputSource(&input);
    savedPauseImage = pauseImage;
    // With no picture loaded the centre shows only the dimmed frame; TearDown puts the shared
    // handle back.
    pauseImage = -1;
    controls.attackUp = 1;
    controls.attackDown = 3;
    controls.attackLeft = 4;
    controls.attackRight = 2;
    controls.pauseButton = 10;
    controls.attackAxisX = PadAxisRz;
    controls.attackAxisY = PadAxisZ;
    controls.useDirectInput = true;
    firstFrame = kit::PresentedFrameCount();
  }
  void TearDown() override {
    pauseImage = savedPauseImage;
    // The kit holds a pointer to this fixture's member, so it is detached before the fixture goes
    // away.
    kit::SetInputSource(nullptr);
  }

  int64_t FramesPresented() const { return kit::PresentedFrameCount() - firstFrame; }
  void HoldPause(bool down) { input.pad.Buttons[PauseButtonIndex] = down ? 1 : 0; }

  ScriptedInput input;
  ControlState controls{};
  int savedPauseImage = -1;
  int64_t firstFrame = 0;
};

TEST_F(PauseTest, OnlyTheFirstFrameOfAPressPauses) {
  HoldPause(true);
  // Leaves out 1, the one value that starts a pause.
  for (int held : {0, 2, 3, 100}) {
    controls.pauseHeld = held;
    CheckPause(controls);
    EXPECT_EQ(controls.pauseHeld, held) << "no sampling when not pausing";
    EXPECT_EQ(FramesPresented(), 0) << "pauseHeld " << held;
    EXPECT_EQ(input.processMessageCalls, 0);
  }
}

TEST_F(PauseTest, HoldReleaseAndNewPressEndThePause) {
  // Held for 5 more checks, released for 4, then pressed again.
  HoldPause(true);
  // A change made in one message check is seen by the next sample: samples 1 to 5 read held, 6 to
  // 9 released, and 10 the new press.
  input.eachFrame = [this](ScriptedInput& in) {
    if (in.processMessageCalls == 5) HoldPause(false);
    if (in.processMessageCalls == 9) HoldPause(true);
  };
  // While paused, sticks and keys change nothing but the record.
  input.keys[KEY_INPUT_D] = 1;
  controls.pauseHeld = 1;
  CheckPause(controls);

  EXPECT_EQ(input.processMessageCalls, 10);
  EXPECT_EQ(input.joypadReads, 10) << "sampled at every wait step";
  EXPECT_EQ(FramesPresented(), 1) << "the paused frame is presented once";
  EXPECT_EQ(controls.pauseHeld, 1) << "the press that ends the pause";
  EXPECT_EQ(controls.moveX, 1000) << "the record is current when play resumes";
}

TEST_F(PauseTest, ReleasedButtonWaitsForTheNextPress) {
  input.eachFrame = [this](ScriptedInput& in) {
    if (in.processMessageCalls == 50) HoldPause(true);
  };
  controls.pauseHeld = 1;  // the button went up before the first wait step
  CheckPause(controls);
  EXPECT_EQ(input.processMessageCalls, 51);
  EXPECT_EQ(controls.pauseHeld, 1);
}

TEST_F(PauseTest, DimsTheFrameAndShowsThePicture) {
  DrawBox(0, 0, 640, 480, GetColor(255, 255, 255), TRUE);
  // The first sample still finds the button up, which ends the release wait; the press set here
  // then ends the pause.
  input.eachFrame = [](ScriptedInput& in) { in.pad.Buttons[PauseButtonIndex] = 1; };
  controls.pauseHeld = 1;
  CheckPause(controls);
  EXPECT_NEAR(BackBufferRed(320, 240), 127, 1) << "white under black at 128 of 255";
  EXPECT_NEAR(BackBufferRed(0, 0), 127, 1);
  EXPECT_NEAR(BackBufferRed(639, 479), 127, 1);

  // With the picture, the centre shows it at full strength over the dimmed frame.
  testsupport::TempWorkingDirectory directory;
  WriteWhitePicture("img/pause.png");
  pauseImage = LoadGraph("img\\pause.png", FALSE);
  // Clears the white to black, so 255 at the centre can only come from the picture.
  ClearDrawScreen();
  controls.pauseHeld = 1;
  // The callback left the button down and would keep it so; without this reset the release wait
  // would not end.
  HoldPause(false);
  CheckPause(controls);
  EXPECT_EQ(BackBufferRed(320, 240), 255);
  DeleteGraph(pauseImage);
}

TEST_F(PauseTest, ClosingTheWindowEndsEitherWait) {
  const struct {
    const char* wait;
    int releaseCall;  // 0: never released
    int closeCall;
  } cases[] = {{"release wait", 0, 3}, {"press wait", 2, 6}};
  for (const auto& c : cases) {
    testsupport::RestartHeadlessKit();
    kit::SetInputSource(&input);
    // The script compares against absolute call numbers, so each case must count from zero.
    input.processMessageCalls = 0;
    input.closeRequested = false;
    HoldPause(true);
    input.eachFrame = [this, c](ScriptedInput& in) {
      if (in.processMessageCalls == c.releaseCall) HoldPause(false);
      if (in.processMessageCalls == c.closeCall) in.closeRequested = true;
    };
    controls.pauseHeld = 1;
    CheckPause(controls);
    // A close ends the wait in the very check that reports it, while a press takes one step more.
    EXPECT_EQ(input.processMessageCalls, c.closeCall) << c.wait;
  }
}

}  // namespace
