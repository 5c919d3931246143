// Start-up, the frame loop and shutdown of one run of the program.
#pragma once

#include <functional>

#include "backdrop/starfield.h"
#include "controls/control_state.h"
#include "enemies/progress.h"
#include "player/ship.h"
#include "rules/high_score_table.h"

// The program's single instances, alive for one run of RunGame and published
// to the subsystems through their global pointers.
struct GameInstances {
  ControlState controls{};
  PlayerShip ship{};
  Progress progress{};
  StarLayers stars{};
  HighScoreTable highScores;
  // Runs at each game over, once the run's score is recorded, before the
  // start screen.
  std::function<void()> runFinished;
};

// Everything between a started kit and the first frame of play: the logo,
// PrepareGame (its star layers made between the title's first frames, its
// images and models loaded after the title), the title and the start screen.
// The title's files and the sounds are decoded while the kit starts and the
// logo shows.
void StartGame(GameInstances& game);
// The part of start-up that readies play without showing a screen: images,
// models, audio, the key bindings, the ship, the progress record, the stars and
// the best scores; the control record, ship and progress record are published.
// Benchmarks and tools that go straight to play call it on a started kit.
void PrepareGame(GameInstances& game);
// One pass of the frame loop, presenting the frame.
void RunFrame(GameInstances& game);
// The update half of a frame, as RunFrame runs it: controls, wave script,
// ship, enemies, shots, items and the three collision passes.
void UpdatePlay(GameInstances& game);
// Withdraws the published pointers.
void UnpublishGame();

// Starts the kit, shows the opening screens, plays until the window is closed
// and shuts the kit down. Returns the process exit code: -1 when the kit
// cannot start, 0 after a normal shutdown. Whoever wants a reproducible run
// installs the kit's input source and random seed before calling it.
// afterLoop, when given, runs once the frame loop has ended, while the play
// state is still published and before the kit shuts down; runFinished, when
// given, at each game over (GameInstances::runFinished).
int RunGame(const std::function<void()>& afterLoop = {},
            const std::function<void()>& runFinished = {});
