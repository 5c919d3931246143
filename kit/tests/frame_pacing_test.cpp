// Frame pacing against a clock the test drives: a sleep moves the clock to its
// deadline at once, so the deadlines are checked without waiting.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "kit/window/window_internal.h"
#include "testsupport/headless_kit.h"

namespace {

constexpr int64_t Start = 7'000'000'000;
constexpr int64_t Millisecond = 1'000'000;

int64_t clockNow = 0;
std::vector<int64_t> sleptUntil;

int64_t TestNow() { return clockNow; }
void TestSleepUntil(int64_t deadline) {
  sleptUntil.push_back(deadline);
  if (deadline > clockNow) clockNow = deadline;
}
constexpr kit::FrameClock TestClock{TestNow, TestSleepUntil};

class FramePacingTest : public testsupport::HeadlessKitTest {
 protected:
  void SetUp() override {
    HeadlessKitTest::SetUp();
    clockNow = Start;
    sleptUntil.clear();
    kit::SetFrameClock(&TestClock);
    kit::SetFramePacing(true);
  }
  void TearDown() override {
    kit::SetFramePacing(false);
    kit::SetFrameClock(nullptr);
  }

  // One frame: some work, then the wait for the frame's deadline. The
  // deadline slept until, or -1 when the frame did not sleep.
  static int64_t Frame(int64_t workNanoseconds) {
    clockNow += workNanoseconds;
    const size_t before = sleptUntil.size();
    kit::detail::WaitForNextFrame();
    return sleptUntil.size() > before ? sleptUntil.back() : -1;
  }
};

TEST_F(FramePacingTest, SixtyDeadlinesASecondCountedFromTheStartWithoutDrift) {
  struct Deadline {
    int frame;
    int64_t sinceStart;
  };
  // k / 60 s, in whole nanoseconds.
  const Deadline deadlines[] = {
      {1, 16'666'666}, {2, 33'333'333}, {3, 50'000'000}, {30, 500'000'000}, {60, 1'000'000'000},
  };
  std::vector<int64_t> slept;
  for (int frame = 1; frame <= 60; ++frame) slept.push_back(Frame(3 * Millisecond));
  for (const Deadline& d : deadlines) {
    EXPECT_EQ(slept[d.frame - 1], Start + d.sinceStart) << "frame " << d.frame;
  }
  EXPECT_EQ(clockNow, Start + 1'000'000'000) << "sixty frames take one second";
}

TEST_F(FramePacingTest, LateFramesAreCaughtUpOnTheOldDeadlines) {
  ASSERT_EQ(Frame(0), Start + 16'666'666);
  // The second frame's work overruns by 40 ms (less than four frames).
  EXPECT_EQ(Frame(56'666'667), -1) << "a late frame does not sleep";
  EXPECT_EQ(clockNow, Start + 73'333'333);
  // Frames 3 and 4 are due at 50 and 66.7 ms, already past: they run at once.
  EXPECT_EQ(Frame(0), -1);
  EXPECT_EQ(Frame(0), -1);
  // Frame 5 waits for its own deadline again, 83.3 ms after the start.
  EXPECT_EQ(Frame(0), Start + 83'333'333);
}

TEST_F(FramePacingTest, ALongStallStartsTheCountAfresh) {
  ASSERT_EQ(Frame(0), Start + 16'666'666);
  // A second frozen (a debugger, a suspended machine).
  EXPECT_EQ(Frame(1'000 * Millisecond), -1);
  const int64_t resumed = clockNow;
  // No rush of frames to make up the second: the next one waits a frame from the resume.
  EXPECT_EQ(Frame(0), resumed + 16'666'666);
  EXPECT_EQ(Frame(0), resumed + 33'333'333);
}

TEST_F(FramePacingTest, WaitTimerSleepsItsMillisecondsAndRestartsTheFrames) {
  ASSERT_EQ(Frame(0), Start + 16'666'666);
  EXPECT_EQ(WaitTimer(250), 0);
  ASSERT_FALSE(sleptUntil.empty());
  EXPECT_EQ(sleptUntil.back(), Start + 16'666'666 + 250 * Millisecond);
  EXPECT_EQ(Frame(0), Start + 16'666'666 + 250 * Millisecond + 16'666'666);
}

TEST_F(FramePacingTest, WithPacingOffNothingSleeps) {
  kit::SetFramePacing(false);
  for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(Frame(0), -1);
  EXPECT_EQ(WaitTimer(250), 0);
  EXPECT_TRUE(sleptUntil.empty());
}

}  // namespace
