// A steady 60 Hz clock: each frame waits for its own deadline, one sixtieth of
// a second after the last, so that small delays do not add up into drift.
// On a 60 Hz display presented with vsync the vertical blank paces instead,
// and the clock takes over again if the presents stop waiting for it.
#include <time.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdint>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "kit/window/window_internal.h"

namespace {

constexpr int64_t NanosecondsPerSecond = 1'000'000'000;
constexpr int64_t FramesPerSecond = 60;
// More than this behind (a stall, a debugger): start counting afresh.
constexpr int64_t MaxLagFrames = 4;

// Presents with vsync that come back faster than this, many in a row, mean
// the driver does not wait for the vertical blank after all.
constexpr int64_t QuickPresent = NanosecondsPerSecond / FramesPerSecond / 2;
constexpr int QuickPresentsBeforeClock = 30;

bool paced = true;
int64_t clockStart = 0;
int64_t framesSinceStart = 0;
kit::detail::FramePacer pacer = kit::detail::FramePacer::Clock;
int64_t lastBlankFrame = 0;
int quickPresents = 0;

int64_t SystemNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * NanosecondsPerSecond + now.tv_nsec;
}

#ifdef __EMSCRIPTEN__
// In a browser the wait is a timer of the page's own, whatever the display's
// rate: the game hands control back to the page until the deadline.
void SystemSleepUntil(int64_t deadline) {
  const int64_t left = deadline - SystemNow();
  emscripten_sleep(left > 0 ? static_cast<unsigned>((left + 999'999) / 1'000'000) : 0);
}
#else
void SystemSleepUntil(int64_t deadline) {
  timespec until{};
  until.tv_sec = static_cast<time_t>(deadline / NanosecondsPerSecond);
  until.tv_nsec = static_cast<long>(deadline % NanosecondsPerSecond);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
  }
}
#endif

// A browser page shows a frame, and hears the keys, only once the game hands
// control back: a late frame hands it back too, if only for a moment.
void YieldToPage() {
#ifdef __EMSCRIPTEN__
  emscripten_sleep(0);
#endif
}

constexpr kit::FrameClock SystemClock{SystemNow, SystemSleepUntil};
const kit::FrameClock* frameClock = &SystemClock;

int64_t Now() { return frameClock->now(); }
void SleepUntil(int64_t deadline) { frameClock->sleepUntil(deadline); }

int64_t Deadline(int64_t frame) {
  return clockStart + frame * NanosecondsPerSecond / FramesPerSecond;
}

}  // namespace

namespace kit::detail {

void RestartFrameClock() {
  clockStart = Now();
  framesSinceStart = 0;
}

bool FramePacingOn() { return paced; }

void UseFramePacer(FramePacer chosen) {
  pacer = chosen;
  lastBlankFrame = 0;
  quickPresents = 0;
  RestartFrameClock();
}

void WaitForNextFrame() {
  if (!paced) return;
  if (pacer == FramePacer::VerticalBlank) {
    int64_t now = Now();
    if (lastBlankFrame != 0 && now - lastBlankFrame < QuickPresent) {
      // The present did not wait: make up the frame's time by the clock.
      ++quickPresents;
      SleepUntil(lastBlankFrame + NanosecondsPerSecond / FramesPerSecond);
      now = Now();
    } else {
      quickPresents = 0;
    }
    lastBlankFrame = now;
    if (quickPresents < QuickPresentsBeforeClock) return;
    pacer = FramePacer::Clock;
    RestartFrameClock();
  }
  ++framesSinceStart;
  const int64_t deadline = Deadline(framesSinceStart);
  const int64_t now = Now();
  if (now - deadline > MaxLagFrames * NanosecondsPerSecond / FramesPerSecond) {
    RestartFrameClock();
    YieldToPage();
    return;
  }
  if (now < deadline) {
    SleepUntil(deadline);
  } else {
    YieldToPage();
  }
}

}  // namespace kit::detail

namespace kit {

void SetFramePacing(bool on) {
  if (on && !paced) kit::detail::RestartFrameClock();
  paced = on;
}

void SetFrameClock(const FrameClock* clock) {
  frameClock = clock != nullptr ? clock : &SystemClock;
  kit::detail::RestartFrameClock();
}

}  // namespace kit

int WaitTimer(int milliseconds) {
  if (!kit::detail::FramePacingOn() || milliseconds <= 0) return 0;
  SleepUntil(Now() + int64_t{milliseconds} * 1'000'000);
  // Waiting by time puts the frame clock out of step; the next frame starts afresh.
  kit::detail::RestartFrameClock();
  return 0;
}
