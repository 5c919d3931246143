#include "shell/pause.h"

#include "controls/sampling.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "shell/resources.h"

namespace {

constexpr int PollMilliseconds = 10;

void DrawPauseOverlay() {
  SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
  DrawBox(0, 0, ScreenWidth, ScreenHeight, GetColor(0, 0, 0), TRUE);
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
  DrawRotaGraph(ScreenWidth / 2, ScreenHeight / 2, 2.0, 0.0, pauseImage, TRUE, FALSE);
  ScreenFlip();
}

}  // namespace

void CheckPause(ControlState& controls) {
  // Only the first frame of a press pauses; holding the button does not pause again.
  if (controls.pauseHeld != 1) return;
  DrawPauseOverlay();
  kit::ShowPlayStateToPage(kit::PlayState::Paused);
  // However the pause ends, play goes on (or the window closes).
  struct Resumed {
    ~Resumed() { kit::ShowPlayStateToPage(kit::PlayState::Playing); }
  } resumed;

  while (controls.pauseHeld > 0) {
    WaitTimer(PollMilliseconds);
    SampleControls(controls);
    if (ProcessMessage() == -1) break;
  }
  if (controls.pauseHeld != 0) return;

  while (controls.pauseHeld == 0) {
    WaitTimer(PollMilliseconds);
    SampleControls(controls);
    if (ProcessMessage() == -1) return;
  }
}
