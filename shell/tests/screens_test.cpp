#include "shell/screens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "shell/resources.h"
#include "shell/tests/white_picture.h"
#include "testsupport/headless_kit.h"
#include "testsupport/scripted_input.h"
#include "testsupport/temp_directory.h"

namespace {

using testsupport::ScriptedInput;

// What the screen had presented when it asked for its messages.
struct Poll {
  int red;         // centre of the back buffer
  int64_t frames;  // presented since the screen began
};

// Screens run in an empty directory with pacing off and scripted input; each
// ProcessMessage records the back buffer and the frame count.
class ScreensTest : public testsupport::HeadlessKitTest {
 protected:
  void SetUp() override {
    HeadlessKitTest::SetUp();
    kit::SetInputSource(&input);
    firstFrame = kit::PresentedFrameCount();
    input.eachFrame = [this](ScriptedInput& in) {
      polls.push_back(Poll{BackBufferRed(320, 240), kit::PresentedFrameCount() - firstFrame});
      if (script) script(in, in.processMessageCalls);
    };
  }
  void TearDown() override { kit::SetInputSource(nullptr); }

  int64_t FramesPresented() const { return kit::PresentedFrameCount() - firstFrame; }

  // After a screen, drawing must be back to no blending.
  static void ExpectNoBlending() {
    DrawBox(0, 0, 640, 480, GetColor(255, 255, 255), TRUE);
    EXPECT_EQ(BackBufferRed(320, 240), 255) << "blending left on";
    ClearDrawScreen();
  }

  testsupport::TempWorkingDirectory directory;
  ScriptedInput input;
  std::function<void(ScriptedInput&, int call)> script;
  std::vector<Poll> polls;
  int64_t firstFrame = 0;
  int firstCall = 0;
};

// A key held when the screen starts, let go 3 message checks later, pressed
// again pressCall checks after the start.
std::function<void(ScriptedInput&, int)> HeldThenPressedAt(ScriptedInput& input, int pressCall) {
  input.anyKey = 1;
  return [start = input.processMessageCalls, pressCall](ScriptedInput& in, int call) {
    if (call - start == 3) in.anyKey = 0;
    if (call - start == pressCall) in.anyKey = 1;
  };
}

std::function<void(ScriptedInput&, int)> CloseAt(int closeCall) {
  return [closeCall](ScriptedInput& in, int call) {
    if (call == closeCall) in.closeRequested = true;
  };
}

// ---- Logo ----------------------------------------------------------------

TEST_F(ScreensTest, LogoFadesInHoldsFadesOutAndHoldsDark) {
  WriteWhitePicture("img/logo.png");
  ShowLogo();

  ASSERT_EQ(polls.size(), 300u) << "60 + 120 + 60 + 60 message checks";
  for (int k = 0; k < 60; ++k) {
    EXPECT_EQ(polls[k].frames, k + 1);
    EXPECT_EQ(polls[k].red, 255 * k / 60) << "fade-in frame " << k;
  }
  for (int step = 0; step < 120; ++step) {
    EXPECT_EQ(polls[60 + step].frames, 60) << "nothing is presented while holding";
    EXPECT_EQ(polls[60 + step].red, polls[59].red);
  }
  for (int k = 0; k < 60; ++k) {
    EXPECT_EQ(polls[180 + k].frames, 61 + k);
    EXPECT_EQ(polls[180 + k].red, 255 - 255 * k / 60) << "fade-out frame " << k;
  }
  for (int step = 0; step < 60; ++step) EXPECT_EQ(polls[240 + step].frames, 120);
  EXPECT_EQ(input.closeRequested, false);
  ExpectNoBlending();
}

TEST_F(ScreensTest, LogoWithoutPictureKeepsItsTiming) {
  ShowLogo();
  EXPECT_EQ(polls.size(), 300u);
  EXPECT_EQ(FramesPresented(), 120);
  ExpectNoBlending();
}

struct SkipCase {
  const char* phase;
  int pressCall;
  int expectedCalls;
  int64_t expectedFrames;
};

void PrintTo(const SkipCase& c, std::ostream* out) { *out << c.phase; }

class LogoSkipTest : public ScreensTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(LogoSkipTest, KeyHeldFromBeforeMustBeLetGoThenPressed) {
  script = HeldThenPressedAt(input, GetParam().pressCall);
  ShowLogo();
  EXPECT_EQ(input.processMessageCalls, GetParam().expectedCalls);
  EXPECT_EQ(FramesPresented(), GetParam().expectedFrames);
  ExpectNoBlending();
}

INSTANTIATE_TEST_SUITE_P(Phases, LogoSkipTest,
                         ::testing::Values(SkipCase{"FadeIn", 20, 20, 21},
                                           SkipCase{"Hold", 100, 100, 60},
                                           SkipCase{"FadeOut", 200, 200, 81},
                                           SkipCase{"DarkHold", 260, 260, 120},
                                           SkipCase{"NeverPressedAgain", 1000, 300, 120}),
                         [](const auto& info) { return std::string(info.param.phase); });

TEST_F(ScreensTest, LogoKeyHeldThroughoutNeverSkips) {
  input.anyKey = 1;
  ShowLogo();
  EXPECT_EQ(input.processMessageCalls, 300);
  EXPECT_EQ(FramesPresented(), 120);
}

TEST_F(ScreensTest, LogoEndsAtOnceWhenTheWindowCloses) {
  const struct {
    int closeCall;
    int64_t frames;
  } cases[] = {{5, 5}, {100, 60}, {200, 80}, {299, 120}};
  for (const auto& c : cases) {
    testsupport::RestartHeadlessKit();
    kit::SetInputSource(&input);
    input.closeRequested = false;
    input.processMessageCalls = 0;
    firstFrame = kit::PresentedFrameCount();
    script = CloseAt(c.closeCall);
    ShowLogo();
    EXPECT_EQ(input.processMessageCalls, c.closeCall);
    EXPECT_EQ(FramesPresented(), c.frames) << "closed at call " << c.closeCall;
  }
}

// ---- Title crawl ---------------------------------------------------------

TEST_F(ScreensTest, TitleCrawlLasts2566FramesWithoutInput) {
  ShowTitle();
  EXPECT_EQ(FramesPresented(), 2566);
  EXPECT_EQ(input.processMessageCalls, 2566);
  ExpectNoBlending();
}

TEST_F(ScreensTest, TitleSkipNeedsANewPress) {
  script = HeldThenPressedAt(input, 10);
  ShowTitle();
  EXPECT_EQ(input.processMessageCalls, 10);
  EXPECT_EQ(FramesPresented(), 11);
  ExpectNoBlending();
}

TEST_F(ScreensTest, TitleSkipIsArmedAfreshEachTime) {
  script = HeldThenPressedAt(input, 4);
  ShowTitle();
  ASSERT_EQ(FramesPresented(), 5);

  // The press that skipped the first run is still held when the second begins.
  script = HeldThenPressedAt(input, 8);
  ShowTitle();
  EXPECT_EQ(FramesPresented(), 5 + 9);
}

TEST_F(ScreensTest, TitleEndsAtOnceWhenTheWindowCloses) {
  script = CloseAt(7);
  ShowTitle();
  EXPECT_EQ(input.processMessageCalls, 7);
  EXPECT_EQ(FramesPresented(), 7);
}

// The billboard is 1024 units wide at depth 12 n, seen from 415.692 units in
// front of depth 0, and fogged to black between 5120 and 6148 units from the eye.
TEST_F(ScreensTest, TitleBillboardRecedesIntoTheFog) {
  WriteWhitePicture("img/title_sw.png");
  std::map<int, int> halfWidthAtFrame;  // bright pixels left of the centre, row 240
  script = [&](ScriptedInput& in, int call) {
    const int frame = call - 1;
    if (frame == 0 || frame == 100 || frame == 200) {
      int x = 320;
      while (x > 0 && BackBufferRed(x - 1, 240) > 128) --x;
      halfWidthAtFrame[frame] = 320 - x;
    }
    if (call == 600) in.closeRequested = true;
  };
  ShowTitle();
  ASSERT_EQ(polls.size(), 600u);
  auto expectedHalfWidth = [](int frame) { return 512.0 * 415.692 / (415.692 + 12.0 * frame); };
  EXPECT_EQ(halfWidthAtFrame[0], 320) << "wider than the screen at first";
  EXPECT_NEAR(halfWidthAtFrame[100], expectedHalfWidth(100), 2.0);
  EXPECT_NEAR(halfWidthAtFrame[200], expectedHalfWidth(200), 2.0);
  EXPECT_GT(polls[380].red, 240) << "no fog before 5120 units";
  EXPECT_NEAR(polls[430].red, 255.0 * (6148.0 - (415.692 + 12 * 430)) / 1028.0, 12.0)
      << "partly fogged";
  EXPECT_LT(polls[490].red, 5) << "fully fogged beyond 6148 units";
}

// Start-up makes the star layers between the crawl's first frames: the
// frames come out as without, and drawing goes on into the back buffer.
TEST_F(ScreensTest, TitleFramesStayTheSameWhileStarLayersAreMadeBetweenThem) {
  std::filesystem::create_directory_symlink(directory.previous / "model", "model");
  std::filesystem::create_directory_symlink(directory.previous / "img", "img");
  auto frameHashes = [&](const std::function<void()>& betweenFrames) {
    std::vector<uint64_t> hashes;
    script = [&](ScriptedInput& in, int call) {
      uint64_t hash = 14695981039346656037u;
      for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x)
          hash = (hash ^ kit::ReadBackBufferPixel(x, y)) * 1099511628211u;
      }
      hashes.push_back(hash);
      if (call - firstCall == 10) in.anyKey = 1;  // skips the crawl at its next frame
    };
    firstCall = input.processMessageCalls;
    ShowTitle(betweenFrames);
    input.anyKey = 0;
    return hashes;
  };
  const std::vector<uint64_t> plain = frameHashes({});
  StarLayers stars{};
  const std::vector<uint64_t> withStars = frameHashes([&stars] { MakeNextStarLayer(stars); });
  ASSERT_EQ(plain.size(), 10u);
  ASSERT_NE(plain.front(), plain.back()) << "the crawl moves from frame to frame";
  EXPECT_EQ(withStars, plain);
  EXPECT_EQ(stars.layersMade, StarLayerCount);
  for (int image : stars.images) DeleteGraph(image);
}

// The game's own story crawl, as the title screen shows it (without the
// billboard, whose picture is missing here).
TEST_F(ScreensTest, TitleCrawlShowsTheStoryThroughoutAndIsGoneByItsEnd) {
  std::filesystem::create_directory_symlink(directory.previous / "model", "model");
  auto litPixels = [] {
    int lit = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if ((kit::ReadBackBufferPixel(x, y) & 0xFFFFFF) != 0) ++lit;
    return lit;
  };
  std::map<int, int> litAtFrame;
  script = [&](ScriptedInput&, int call) {
    const int frame = call - 1;
    if (frame == 300 || frame == 900 || frame == 1200 || frame == 1500 || frame == 2100 ||
        frame == 2565) {
      litAtFrame[frame] = litPixels();
    }
  };
  ShowTitle();
  ASSERT_EQ(litAtFrame.size(), 6u);
  for (int frame : {300, 900, 1500, 2100}) EXPECT_GT(litAtFrame[frame], 500) << "frame " << frame;
  // Text, not a filled sheet: most of the plane is dark between the letters.
  EXPECT_LT(litAtFrame[1200], 640 * 480 / 4);
  EXPECT_LT(litAtFrame[2565], 200) << "faded into the fog by the last frame";
}

// ---- Start screen --------------------------------------------------------

class StartScreenTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    WriteWhitePicture("img/press_any_key.png");
    savedTitle = titleImage;
    savedPrompt = pressAnyKeyImage;
    titleImage = -1;
    pressAnyKeyImage = LoadGraph("img\\press_any_key.png", FALSE);
    ASSERT_NE(pressAnyKeyImage, -1);
    for (int layer = 0; layer < StarLayerCount; ++layer) {
      stars.images[layer] = -1;
      stars.offsets[layer] = 0.0;
    }
  }
  void TearDown() override {
    DeleteGraph(pressAnyKeyImage);
    titleImage = savedTitle;
    pressAnyKeyImage = savedPrompt;
    ScreensTest::TearDown();
  }

  static std::vector<bool> PromptShown(const std::vector<Poll>& polls, size_t from) {
    std::vector<bool> shown;
    for (size_t i = from; i < polls.size(); ++i) shown.push_back(polls[i].red > 128);
    return shown;
  }

  StarLayers stars{};
  int savedTitle = -1;
  int savedPrompt = -1;
};

TEST_F(StartScreenTest, WaitsForAPressThenBlinksOnOddFrames) {
  script = [](ScriptedInput& in, int call) {
    if (call == 3) in.anyKey = 1;
  };
  ShowStartScreen(stars);

  ASSERT_EQ(polls.size(), 103u) << "3 waiting frames, then 100 blink frames";
  EXPECT_EQ(FramesPresented(), 103);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(polls[i].red > 128) << "prompt shown while waiting";
  const std::vector<bool> blink = PromptShown(polls, 3);
  int shownCount = 0;
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(blink[i], i % 2 == 1) << "blink frame " << i;
    shownCount += blink[i] ? 1 : 0;
  }
  EXPECT_EQ(shownCount, 50);
  EXPECT_TRUE(blink.back()) << "the blink ends on a frame that shows the prompt";
  EXPECT_EQ(stars.offsets[0], 103.0) << "the stars scroll in every frame";
  EXPECT_EQ(stars.offsets[5], 6.0 * 103 - 480.0);
}

TEST_F(StartScreenTest, KeyHeldFromBeforeMustBeLetGoFirst) {
  script = HeldThenPressedAt(input, 8);
  ShowStartScreen(stars);
  EXPECT_EQ(FramesPresented(), 8 + 100);
  EXPECT_EQ(input.processMessageCalls, 108);
}

TEST_F(StartScreenTest, BlinkDoesNotWaitForTheRelease) {
  script = [](ScriptedInput& in, int call) {
    if (call == 1) in.anyKey = 1;  // pressed and never let go
  };
  ShowStartScreen(stars);
  EXPECT_EQ(FramesPresented(), 1 + 100);
}

// A close ends the start screen at once; a run recorded before replay
// version 3 went on to the next wait, as its playback asks again.
TEST_F(StartScreenTest, EndsAtTheFrameOfEachStepWhenTheWindowCloses) {
  const struct {
    const char* step;
    bool keyHeld;
    int closeCall;
    bool goesOnAfterClose;
    int64_t frames;
  } cases[] = {
      {"release wait", true, 2, false, 2},
      {"press wait", false, 4, false, 4},
      {"blink", false, 0, false, 30},
      // Held key: the release wait ends, the press wait is not entered, one blink frame.
      {"release wait, an older run", true, 2, true, 3},
      // The press wait ends, then one blink frame.
      {"press wait, an older run", false, 4, true, 5},
      {"blink, an older run", false, 0, true, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    testsupport::RestartHeadlessKit();
    kit::SetInputSource(&input);
    pressAnyKeyImage = LoadGraph("img\\press_any_key.png", FALSE);
    input.closeRequested = false;
    input.processMessageCalls = 0;
    firstFrame = kit::PresentedFrameCount();
    KeepStartScreenGoingAfterClose(c.goesOnAfterClose);
    if (c.closeCall == 0) {
      // Pressed at the first check, closed during the blink.
      input.anyKey = 0;
      script = [](ScriptedInput& in, int call) {
        if (call == 1) in.anyKey = 1;
        if (call == 30) in.closeRequested = true;
      };
    } else {
      input.anyKey = c.keyHeld ? 1 : 0;
      script = CloseAt(c.closeCall);
    }
    const bool started = ShowStartScreen(stars);
    KeepStartScreenGoingAfterClose(false);
    EXPECT_EQ(FramesPresented(), c.frames);
    // An older run always went on to set up a fresh run.
    EXPECT_EQ(started, c.goesOnAfterClose);
  }
}

}  // namespace
