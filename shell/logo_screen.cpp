/*
 * Fades one picture in, holds it, fades it out and holds again, blocking until done. After each
 * frame or wait the input and the window are polled, and the first result other than Continue
 * travels straight up through RunLogo to ShowLogo.
 */
#include "kit/kit.h"
#include "shell/screens.h"
#include "shell/skip_arming.h"

namespace {

constexpr int FadeFrames = 60;
constexpr int HoldSteps = 120;
constexpr int DarkHoldSteps = 60;
constexpr int HoldStepMilliseconds = 16;

enum class LogoStep { Continue, Skipped, Closing };

// The skip is looked at first, so it wins when a key and a close arrive in the same step.
LogoStep AfterFrameOrWait(bool& skipArmed) {
  if (ShouldSkip(skipArmed)) return LogoStep::Skipped;
  if (ProcessMessage() == -1) return LogoStep::Closing;
  return LogoStep::Continue;
}

LogoStep DrawLogoFrame(int logo, int opacity, bool& skipArmed) {
  ClearDrawScreen();
  SetDrawBlendMode(DX_BLENDMODE_ALPHA, opacity);
  DrawRotaGraph(ScreenWidth / 2, ScreenHeight / 2, 1.0, 0.0, logo, TRUE, FALSE);
  ScreenFlip();
  return AfterFrameOrWait(skipArmed);
}

// Nothing is drawn while holding: the last presented frame stays on screen.
LogoStep Hold(int steps, bool& skipArmed) {
  for (int step = 0; step < steps; ++step) {
    WaitTimer(HoldStepMilliseconds);
    const LogoStep result = AfterFrameOrWait(skipArmed);
    if (result != LogoStep::Continue) return result;
  }
  return LogoStep::Continue;
}

LogoStep RunLogo(int logo) {
  // One flag serves all four phases, so input let go during the fade-in stays armed through the
  // holds.
  bool skipArmed = false;
  for (int k = 0; k < FadeFrames; ++k) {
    // Integer steps: k = 0 gives opacity 0, k = 30 gives 127 and the last, k = 59, gives 250.
    const LogoStep result = DrawLogoFrame(logo, 255 * k / FadeFrames, skipArmed);
    if (result != LogoStep::Continue) return result;
  }
  // 120 waits of 16 ms, about 1.9 seconds, polled between waits so that a skip is noticed
  // promptly.
  if (const LogoStep result = Hold(HoldSteps, skipArmed); result != LogoStep::Continue) {
    return result;
  }
  for (int k = 0; k < FadeFrames; ++k) {
    const LogoStep result = DrawLogoFrame(logo, 255 - 255 * k / FadeFrames, skipArmed);
    if (result != LogoStep::Continue) return result;
  }
  return Hold(DarkHoldSteps, skipArmed);
}

}  // namespace

void ShowLogo() {
  const int logo = LoadGraph("img\\logo.png", FALSE);
  // A closing window ends the screen at once, leaving the rest to shutdown.
  if (RunLogo(logo) == LogoStep::Closing) return;
  DeleteGraph(logo);
  // The blend mode outlasts the frame it was set for; left alone, the last fade's opacity would
  // carry over into later drawing.
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}
