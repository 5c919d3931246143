/*
 * Starts the kit once, without a window, and keeps it running across tests; the started flag tells
 * the helpers whether to start, stop or reuse it.
 */
#include "testsupport/headless_kit.h"

#include <cstdlib>

#include "kit/kit.h"
#include "kit/kit_control.h"

namespace testsupport {

void SetHeadlessStartOptions(bool silent) {
  kit::StartOptions options;
  options.headless = true;
  options.silent = silent;
  kit::SetStartOptions(options);
  kit::SetFramePacing(false);
}

namespace {

bool started = false;

void StopKit() {
  if (started) DxLib_End();
  started = false;
}

void StartKit() {
  SetHeadlessStartOptions();
  // A failed assertion returns from StartKit alone and leaves started false, so the next
  // EnsureHeadlessKit tries again.
  ASSERT_EQ(DxLib_Init(), 0) << "the kit did not start headless";
  started = true;
  SetDrawScreen(DX_SCREEN_BACK);
}

}  // namespace

void EnsureHeadlessKit() {
  if (started) return;
  StartKit();
  // The static registers StopKit once, however often the kit is restarted.
  static const bool stopAtExit = std::atexit(StopKit) == 0;
  (void)stopAtExit;
}

void RestartHeadlessKit() {
  StopKit();
  EnsureHeadlessKit();
}

void HeadlessKitTest::SetUp() {
  EnsureHeadlessKit();
  kit::SetInputSource(nullptr);
  kit::SetFramePacing(false);
  if (ProcessMessage() != 0) RestartHeadlessKit();
  SetDrawScreen(DX_SCREEN_BACK);
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
  SetDrawBright(255, 255, 255);
  ClearDrawScreen();
  SetUseDirectInputFlag(TRUE);
  SRand(1);
}

}  // namespace testsupport
