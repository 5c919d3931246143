#include "kit/kit.h"
#include "kit/kit_control.h"
#include "shell/resources.h"
#include "shell/screens.h"

namespace {

constexpr int BlinkFrames = 100;

// Runs recorded before replay version 3 went on to the next wait after a close.
bool goesOnAfterClose = false;

}  // namespace

void DrawStartFrame(StarLayers& stars, bool withPrompt) {
  ClearDrawScreen();
  StepStarfield(stars);
  DrawRotaGraph(ScreenWidth / 2, 160, 15.0, 0.0, titleImage, TRUE, FALSE);
  if (withPrompt) DrawRotaGraph(ScreenWidth / 2, 360, 2.0, 0.0, pressAnyKeyImage, TRUE, FALSE);
  ScreenFlip();
}

void KeepStartScreenGoingAfterClose(bool keep) { goesOnAfterClose = keep; }

bool ShowStartScreen(StarLayers& stars) {
  kit::ShowPlayStateToPage(kit::PlayState::StartScreen);
  // A key still down from before must be let go first, so it cannot start the run.
  while (CheckHitKeyAll(7) != 0) {
    DrawStartFrame(stars, true);
    if (ProcessMessage() == -1) {
      if (!goesOnAfterClose) return false;
      break;
    }
  }
  while (CheckHitKeyAll(7) == 0) {
    DrawStartFrame(stars, true);
    if (ProcessMessage() == -1) {
      if (!goesOnAfterClose) return false;
      break;
    }
  }
  // The prompt blinks on odd frames, so the last blink frame shows it.
  for (int i = 0; i < BlinkFrames; ++i) {
    DrawStartFrame(stars, i % 2 == 1);
    if (ProcessMessage() == -1) return goesOnAfterClose;
  }
  kit::ShowPlayStateToPage(kit::PlayState::Playing);
  return true;
}
