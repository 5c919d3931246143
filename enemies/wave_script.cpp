/*
 * Plays each level as one fixed group of enemies entering from the screen edges. RunWaveScript
 * picks a table of spawns by level number and passes each entry to SpawnAtEdge, which turns an
 * edge and an offset into a start point and an angle for SpawnEnemy. The level's state lives in
 * the Progress passed in: its timer tells waiting from playing, and an emptied enemyList starts
 * the next level. The timer is only reset here, so the caller's side must advance it through the
 * opening.
 */
#include "enemies/wave_script.h"

#include <array>
#include <numbers>
#include <span>

#include "enemies/enemy.h"
#include "world/play_area.h"

// Starts out null, and neither function below reads it: they work on the Progress they are given.
Progress* gameProgress = nullptr;

namespace {

// One table row. The meaning of position depends on edge: it is x for the top and bottom edges and
// y for the left and right ones. The other coordinate is filled in by SpawnAtEdge, so {Gunner,
// EdgeTop, 160} enters at x 160, just above the screen.
struct WaveSpawn {
  int32_t kind;
  int32_t edge;
  double position;
};

constexpr WaveSpawn Pattern0[] = {{Spider, EdgeLeft, 240},
                                  {Burster, EdgeRight, 240},
                                  {Cruiser, EdgeBottom, 320},
                                  {Gunner, EdgeTop, 160},
                                  {Chaser, EdgeTop, 480}};
constexpr WaveSpawn Pattern1[] = {{Gunner, EdgeTop, 240}, {Gunner, EdgeTop, 400}};
constexpr WaveSpawn Pattern2[] = {
    {Gunner, EdgeBottom, 160}, {Gunner, EdgeBottom, 320}, {Gunner, EdgeBottom, 480}};
constexpr WaveSpawn Pattern3[] = {{Gunner, EdgeLeft, 240}, {Gunner, EdgeRight, 240}};
constexpr WaveSpawn Pattern4[] = {{Chaser, EdgeTop, 240}, {Burster, EdgeTop, 400}};
constexpr WaveSpawn Pattern5[] = {
    {Chaser, EdgeLeft, 160}, {Chaser, EdgeLeft, 320}, {Spider, EdgeRight, 240}};
constexpr WaveSpawn Pattern6[] = {{Gunner, EdgeTop, 240},
                                  {Gunner, EdgeTop, 400},
                                  {Gunner, EdgeBottom, 240},
                                  {Gunner, EdgeBottom, 400}};
constexpr WaveSpawn Pattern7[] = {
    {Gunner, EdgeTop, 320}, {Spider, EdgeLeft, 240}, {Spider, EdgeRight, 240}};
constexpr WaveSpawn Pattern8[] = {
    {Burster, EdgeBottom, 320}, {Chaser, EdgeLeft, 240}, {Chaser, EdgeRight, 240}};
constexpr WaveSpawn Pattern9[] = {
    {Cruiser, EdgeLeft, 240}, {Gunner, EdgeRight, 160}, {Gunner, EdgeRight, 320}};
constexpr WaveSpawn Pattern10[] = {{Burster, EdgeTop, 320}, {Burster, EdgeBottom, 320}};
constexpr WaveSpawn Pattern11[] = {{Spider, EdgeLeft, 240}, {Spider, EdgeRight, 240}};
constexpr WaveSpawn Pattern12[] = {
    {Cruiser, EdgeRight, 240}, {Chaser, EdgeLeft, 160}, {Chaser, EdgeLeft, 320}};
// One Chaser from the middle of each edge: 320 is half the 640 width, 240 half the 480 height.
constexpr WaveSpawn Pattern13[] = {{Chaser, EdgeTop, 320},
                                   {Chaser, EdgeBottom, 320},
                                   {Chaser, EdgeLeft, 240},
                                   {Chaser, EdgeRight, 240}};
constexpr WaveSpawn Pattern14[] = {{Gunner, EdgeTop, 240},
                                   {Gunner, EdgeTop, 400},
                                   {Chaser, EdgeBottom, 240},
                                   {Chaser, EdgeBottom, 400}};
constexpr WaveSpawn Pattern15[] = {
    {Cruiser, EdgeTop, 160}, {Cruiser, EdgeTop, 480}, {Burster, EdgeBottom, 240}};
constexpr WaveSpawn Pattern16[] = {
    {Burster, EdgeLeft, 160}, {Burster, EdgeLeft, 320}, {Cruiser, EdgeRight, 240}};
constexpr WaveSpawn Pattern17[] = {{Gunner, EdgeLeft, 160},
                                   {Chaser, EdgeLeft, 320},
                                   {Chaser, EdgeRight, 160},
                                   {Gunner, EdgeRight, 320}};
constexpr WaveSpawn Pattern18[] = {{Burster, EdgeLeft, 240},
                                   {Burster, EdgeRight, 240},
                                   {Gunner, EdgeTop, 320},
                                   {Gunner, EdgeBottom, 320}};
constexpr WaveSpawn Pattern19[] = {{Chaser, EdgeTop, 160},
                                   {Gunner, EdgeTop, 320},
                                   {Chaser, EdgeTop, 480},
                                   {Gunner, EdgeLeft, 240},
                                   {Gunner, EdgeRight, 240}};
constexpr WaveSpawn Pattern20[] = {{Cruiser, EdgeTop, 160},
                                   {Cruiser, EdgeBottom, 480},
                                   {Gunner, EdgeLeft, 240},
                                   {Gunner, EdgeRight, 240}};
constexpr WaveSpawn Pattern21[] = {{Cruiser, EdgeBottom, 160},
                                   {Cruiser, EdgeTop, 480},
                                   {Chaser, EdgeLeft, 240},
                                   {Chaser, EdgeRight, 240}};
// Five in a row, 96 apart and centred on x 320.
constexpr WaveSpawn Pattern22[] = {{Gunner, EdgeTop, 128},
                                   {Gunner, EdgeTop, 224},
                                   {Gunner, EdgeTop, 320},
                                   {Gunner, EdgeTop, 416},
                                   {Gunner, EdgeTop, 512}};
constexpr WaveSpawn Pattern23[] = {{Burster, EdgeTop, 320},
                                   {Burster, EdgeBottom, 320},
                                   {Gunner, EdgeLeft, 240},
                                   {Gunner, EdgeRight, 240}};
// Offsets on opposite edges differ, 120 against 360 and 80, 240 against 400, 560, so no two
// Cruisers enter face to face.
constexpr WaveSpawn Pattern24[] = {{Cruiser, EdgeLeft, 120},  {Cruiser, EdgeRight, 360},
                                   {Cruiser, EdgeBottom, 80}, {Cruiser, EdgeBottom, 240},
                                   {Cruiser, EdgeTop, 400},   {Cruiser, EdgeTop, 560}};

// Level n plays pattern n mod 25.
constexpr std::array<std::span<const WaveSpawn>, 25> WavePatterns = {
    Pattern0,  Pattern1,  Pattern2,  Pattern3,  Pattern4,  Pattern5,  Pattern6,
    Pattern7,  Pattern8,  Pattern9,  Pattern10, Pattern11, Pattern12, Pattern13,
    Pattern14, Pattern15, Pattern16, Pattern17, Pattern18, Pattern19, Pattern20,
    Pattern21, Pattern22, Pattern23, Pattern24};

}  // namespace

void RunWaveScript(Progress& progress) {
  // The test is for equality, so the timer has to land on this exact value. If it stepped past
  // while enemyList was empty, the block below would advance the level without its wave.
  if (progress.timer == LevelOpeningFrames) {
    // The remainder wraps the script: level 24 plays Pattern24, level 25 Pattern0 again and level
    // 27 Pattern2. The divisor must match the length of WavePatterns.
    for (const WaveSpawn& spawn : WavePatterns[progress.level % 25]) {
      SpawnAtEdge(spawn.kind, spawn.edge, spawn.position);
    }
    // Moving the timer off the opening value keeps the next call from spawning the same wave
    // again.
    progress.timer = WaveInPlayTimer;
  }
  // The level ends only when every ship and every bullet of the wave is gone.
  if (progress.timer > LevelOpeningFrames && enemyList.empty()) {
    progress.level += 1;
    // Back to zero, so the next level goes through its own opening before anything spawns.
    progress.timer = 0;
  }
}

// Places the enemy EntryMargin outside the chosen edge with an angle pointing inwards. Angles are
// in radians and y grows downwards, so pi / 2 points down the screen and 3 * pi / 2 up. An edge
// outside the four cases spawns nothing and reports nothing.
void SpawnAtEdge(int32_t kind, int32_t edge, double position) {
  switch (edge) {
    case EdgeTop:
      SpawnEnemy(kind, position, -EntryMargin, std::numbers::pi / 2);
      break;
    case EdgeBottom:
      SpawnEnemy(kind, position, ScreenHeight + EntryMargin, 3 * std::numbers::pi / 2);
      break;
    case EdgeLeft:
      SpawnEnemy(kind, -EntryMargin, position, 0.0);
      break;
    case EdgeRight:
      SpawnEnemy(kind, ScreenWidth + EntryMargin, position, std::numbers::pi);
      break;
    default:
      break;
  }
}
