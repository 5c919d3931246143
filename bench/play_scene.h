// A frame of play started the way the game starts it, for benchmarks and tools:
// the headless kit, the shell's own preparation of play (images, sounds, key
// bindings, the published single instances), and the entity lists filled with
// a chosen scene. Frames are the shell's own.
#pragma once

#include "shell/game.h"
#include "testsupport/scripted_input.h"

namespace bench {

struct PlayInstances {
  GameInstances game;
  // Held keys: the ship aims right and drifts.
  testsupport::ScriptedInput input;
};

// Starts the headless, silent, unpaced kit in the game directory (once) and
// prepares play as the game's start-up does, without its screens.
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

// The update half of a frame, as the frame loop runs it.
void RunPlayStep(PlayInstances& play);
// A whole frame of the frame loop, drawing and presenting included.
void RunWholeFrame(PlayInstances& play);
// One frame of the start screen with its prompt.
void RunStartScreenFrame(PlayInstances& play);

}  // namespace bench
