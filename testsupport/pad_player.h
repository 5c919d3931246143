// Scripted players that watch the play before every frame and work the pad
// (or the keys) as a player would: the replay maker's and the whole-run
// tests'.
#pragma once

#include "enemies/enemy.h"
#include "testsupport/scripted_input.h"

namespace testsupport {

// What a player sees from (x, y).
struct Sight {
  const Enemy* target = nullptr;  // the nearest ship
  const Enemy* threat = nullptr;  // whatever comes closest, bullets included
  double threatGap = 1e9;         // from the ship's centre to the threat's circle
};
Sight Look(double x, double y);

// The right stick (Rz, Z) aims at the nearest ship; the left stick (X, Y)
// steers away from whatever comes within 70 pixels, and otherwise back to the
// lower middle of the screen.
void FightWithPad(ScriptedInput& in);
// The left stick flies into the nearest ship, without firing.
void RamWithPad(ScriptedInput& in);

}  // namespace testsupport
