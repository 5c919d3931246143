// A kit for tests: started once per test process, headless (no window, real
// pixels in memory), silent and with frame pacing off, so frames run as fast
// as the machine goes.
//
//   #include "testsupport/headless_kit.h"
//   class StarfieldTest : public testsupport::HeadlessKitTest {};
//   TEST_F(StarfieldTest, ...) { ...; EXPECT_EQ(kit::ReadBackBufferPixel(x, y), ...); }
//
// Before each test the fixture puts the kit back to rest: drawing to the back
// buffer (cleared to black), no blending, full brightness, the devices as the
// input source, DirectInput on, and the random seed set to 1. A test that
// closed the window (ProcessMessage latched at -1) gets a restarted kit, and
// RestartHeadlessKit() does that on demand; it invalidates every handle.
// Without the fixture, call EnsureHeadlessKit() before using the kit.
#pragma once

#include <gtest/gtest.h>

namespace testsupport {

// The start options of a headless, unpaced kit (silent unless told), for a
// test that starts the kit itself, as the game's entry point does.
void SetHeadlessStartOptions(bool silent = true);
void EnsureHeadlessKit();
void RestartHeadlessKit();

class HeadlessKitTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

}  // namespace testsupport
