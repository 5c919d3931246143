// A frame of play set up the way RunGame sets it up, for benchmarks and tools:
// the headless kit with the game's images and sounds loaded, the program's
// single instances published, and the entity lists filled with a chosen scene.
#pragma once

#include "backdrop/starfield.h"
#include "controls/control_state.h"
#include "enemies/wave_script.h"
#include "player/ship.h"
#include "rules/high_score_table.h"
#include "testsupport/scripted_input.h"

namespace bench {

// The program's single instances, as RunGame owns them.
struct PlayInstances {
  ControlState controls{};
  PlayerShip ship{};
  Progress progress{};
  StarLayers stars{};
  HighScoreTable highScores;
  // Held keys: the ship aims right and drifts.
  testsupport::ScriptedInput input;
};

// Starts the headless, silent, unpaced kit in the game directory (once),
// loads the images, models and sounds, and publishes the single instances.
PlayInstances& StartPlay();

enum class SceneKind {
  // Level 1 in its wave: two Gunners, a few bullets, one stream of shots.
  Calm,
  // Level 559 (rings of 9): the Bursters and Spiders of the densest patterns
  // all firing this frame, Gunners on their fire frame, 400 bullets in
  // flight, a power-3 fan of shots aimed through them, explosions and items.
  Heaviest,
};

// Empties the lists and fills them with the scene; the same records and the
// same seed every time.
void BuildScene(PlayInstances& play, SceneKind kind);

// The update half of a frame, in frame-loop order: controls, wave script,
// ship, enemies, shots, items, the three collision passes.
void RunPlayStep(PlayInstances& play);
// A whole frame of the frame loop, drawing and presenting included.
void RunWholeFrame(PlayInstances& play);
// One frame of the start screen with its prompt.
void RunStartScreenFrame(PlayInstances& play);

}  // namespace bench
