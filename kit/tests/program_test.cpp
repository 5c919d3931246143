// The program calls: the message pump, presenting, input routing and chance.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "testsupport/headless_kit.h"
#include "testsupport/scripted_input.h"

namespace {

class ProgramTest : public testsupport::HeadlessKitTest {};

TEST_F(ProgramTest, ProcessMessageStaysMinusOneOnceClosed) {
  testsupport::ScriptedInput input;
  testsupport::ScopedInputSource use(input);
  EXPECT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(ProcessMessage(), 0);
  input.closeRequested = true;
  EXPECT_EQ(ProcessMessage(), -1);
  // Withdrawing the request, or taking the source away altogether, must not reopen the program:
  // once -1 has been returned, the closed state lasts.
  input.closeRequested = false;
  EXPECT_EQ(ProcessMessage(), -1);
  kit::SetInputSource(nullptr);
  EXPECT_EQ(ProcessMessage(), -1);
}

TEST_F(ProgramTest, QuitEventClosesThroughTheDevices) {
  EXPECT_EQ(ProcessMessage(), 0);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  EXPECT_EQ(ProcessMessage(), -1);
  EXPECT_EQ(ProcessMessage(), -1);
}

TEST_F(ProgramTest, EachProcessMessageAsksTheSourceOnce) {
  testsupport::ScriptedInput input;
  testsupport::ScopedInputSource use(input);
  // The hook sees the current call already counted, and its request takes effect within that call:
  // calls 1 and 2 return 0 and call 3 returns -1, hence two frames and three calls.
  input.eachFrame = [](testsupport::ScriptedInput& self) {
    if (self.processMessageCalls == 3) self.closeRequested = true;
  };
  int frames = 0;
  while (ProcessMessage() == 0) ++frames;
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(input.processMessageCalls, 3);
}

TEST_F(ProgramTest, ScreenFlipCountsPresentedFrames) {
  const int64_t before = kit::PresentedFrameCount();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(ScreenFlip(), 0);
  EXPECT_EQ(kit::PresentedFrameCount(), before + 3);
}

TEST_F(ProgramTest, InputCallsReadTheInstalledSource) {
  testsupport::ScriptedInput input;
  testsupport::ScopedInputSource use(input);
  input.keys[KEY_INPUT_W] = 1;
  input.keys[KEY_INPUT_DOWN] = 1;
  input.anyKey = 1;
  input.pad.X = 1000;
  input.pad.POV[0] = 9000;
  input.pad.Buttons[3] = 128;

  char keys[256];
  ASSERT_EQ(GetHitKeyStateAll(keys), 0);
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(keys[code], code == KEY_INPUT_W || code == KEY_INPUT_DOWN ? 1 : 0) << code;
  }
  EXPECT_EQ(CheckHitKeyAll(), 1);
  DINPUT_JOYSTATE pad{};
  ASSERT_EQ(GetJoypadDirectInputState(DX_INPUT_PAD1, &pad), 0);
  EXPECT_EQ(pad.X, 1000);
  EXPECT_EQ(pad.POV[0], 9000u);
  EXPECT_EQ(pad.Buttons[3], 128);

  // Without DirectInput the hat reads centred; the rest of the pad is unchanged.
  SetUseDirectInputFlag(FALSE);
  ASSERT_EQ(GetJoypadDirectInputState(DX_INPUT_PAD1, &pad), 0);
  EXPECT_EQ(pad.POV[0], 0xFFFFFFFFu);
  EXPECT_EQ(pad.X, 1000);
  SetUseDirectInputFlag(TRUE);
}

TEST_F(ProgramTest, NoPadGivesMinusOneAndTheEmptyRecord) {
  testsupport::ScriptedInput input;
  testsupport::ScopedInputSource use(input);
  input.padConnected = false;
  DINPUT_JOYSTATE pad{};
  // Filled with other values first, so that the checks show the failing call overwriting the
  // record instead of leaving it as it was.
  pad.X = 55;
  pad.Buttons[0] = 1;
  EXPECT_EQ(GetJoypadDirectInputState(DX_INPUT_PAD1, &pad), -1);
  EXPECT_EQ(pad.X, 0);
  EXPECT_EQ(pad.Buttons[0], 0);
  for (const unsigned int pov : pad.POV) EXPECT_EQ(pov, 0xFFFFFFFFu);
  // Only the first pad exists for the game.
  input.padConnected = true;
  EXPECT_EQ(GetJoypadDirectInputState(2, &pad), -1);
}

TEST_F(ProgramTest, RemovingTheSourceGoesBackToTheDevices) {
  testsupport::ScriptedInput input;
  input.anyKey = 1;
  {
    testsupport::ScopedInputSource use(input);
    EXPECT_EQ(CheckHitKeyAll(), 1);
  }
  // The scripted source still exists but is no longer installed, so its poll count must stand
  // still. The answer of the real devices is outside the test's control and is ignored.
  const int polls = input.anyKeyPolls;
  CheckHitKeyAll();
  EXPECT_EQ(input.anyKeyPolls, polls);
}

TEST_F(ProgramTest, GetRandStaysWithinItsRangeAndReachesBothEnds) {
  for (const int max : {0, 1, 2, 9, 255, 480, 640}) {
    std::set<int> seen;
    // Both ends are included, so max + 1 values are possible. With 20 draws for each of them, a
    // fair generator misses a given end with a chance of about e to the power -20, some two in a
    // billion.
    for (int i = 0; i < 20 * (max + 1); ++i) {
      const int value = GetRand(max);
      ASSERT_GE(value, 0);
      ASSERT_LE(value, max);
      seen.insert(value);
    }
    EXPECT_TRUE(seen.count(0) == 1 && seen.count(max) == 1) << max;
  }
  // Here max + 1 no longer fits in an int, and an overflow could show as a negative result. No int
  // exceeds this max, so only the lower end is checked.
  const int huge = GetRand(2147483647);
  EXPECT_GE(huge, 0);
}

TEST_F(ProgramTest, GetRandIsRoughlyUniform) {
  constexpr int Draws = 60000;
  int counts[6] = {};
  for (int i = 0; i < Draws; ++i) ++counts[GetRand(5)];
  double chiSquare = 0.0;
  for (const int count : counts) {
    // 10000 draws are expected for each value. Counts that were all off by 100 would add 1 each
    // and give 6, well under the limit.
    const double expected = Draws / 6.0;
    chiSquare += (count - expected) * (count - expected) / expected;
  }
  EXPECT_LT(chiSquare, 25.0);  // far beyond the 0.1 % point for five degrees of freedom
}

std::vector<int> Draws(int seed) {
  // Seeding first makes the result depend on the seed alone, whatever was drawn before and
  // whichever of two calls in a comparison runs first.
  SRand(seed);
  std::vector<int> values;
  for (int i = 0; i < 8; ++i) values.push_back(GetRand(1000));
  return values;
}

TEST_F(ProgramTest, TheSameSeedGivesTheSameSequence) {
  EXPECT_EQ(Draws(12345), Draws(12345));
  EXPECT_NE(Draws(12345), Draws(12346));
  // Fixed for every machine and build: recorded runs depend on it.
  EXPECT_EQ(Draws(42), (std::vector<int>{114, 447, 830, 159, 275, 96, 51, 101}));
}

TEST(KitStartTest, StartFailsWhenTheRequestedVideoDriverCannotRun) {
  testsupport::EnsureHeadlessKit();
  DxLib_End();
  kit::SetStartOptions(kit::StartOptions{false, true});
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  EXPECT_EQ(DxLib_Init(), -1);
  // The driver name is put back and the kit started again, because tests that run later in this
  // process share both the environment and the kit.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  testsupport::RestartHeadlessKit();
  EXPECT_EQ(ProcessMessage(), 0);
}

}  // namespace
