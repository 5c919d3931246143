// The enemy update pass in a crowded late level: every Burster releasing its
// ring and every Spider firing in the same frame, with hundreds of bullets in
// flight.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "enemies/difficulty.h"
#include "enemies/enemy.h"
#include "enemies/progress.h"
#include "kit/kit.h"
#include "player/ship.h"

namespace {

// Fills Enemy by position, so the order here must follow its fields. The velocity starts at zero.
Enemy MakeEnemy(int32_t kind, double x, double y, double heading, int32_t frameTimer) {
  return Enemy{x, y, 0.0, 0.0, kind, true, heading, frameTimer, EnemyFullHp(kind), false};
}

// A frame of level 559 in which everything fires at once.
std::vector<Enemy> CrowdedScene(int bulletsInFlight) {
  std::vector<Enemy> scene;
  const int firePeriod = EnemyFirePeriod();
  for (int i = 0; i < 20; ++i) {
    scene.push_back(MakeEnemy(Burster, 40.0 + 28.0 * i, 60.0 + 17.0 * i, 0.3 * i, 75));
    scene.push_back(MakeEnemy(Spider, 600.0 - 27.0 * i, 40.0 + 19.0 * i, 0.2 * i, 80));
  }
  for (int i = 0; i < 6; ++i) {
    scene.push_back(MakeEnemy(Gunner, 100.0 + 80.0 * i, 420.0, -1.0, firePeriod / 2));
    scene.push_back(MakeEnemy(Chaser, 80.0 * i, 200.0, 0.0, 10));
    scene.push_back(MakeEnemy(Cruiser, -96.0, 80.0 * i, 0.0, 10));
  }
  for (int i = 0; i < bulletsInFlight; ++i) {
    // The steps 37 and 53 scatter the bullets without random draws: bullet 20 lands at x 740 % 640
    // = 100 and y 1060 % 480 = 100.
    Enemy bullet = MakeEnemy(Bullet, (i * 37) % ScreenWidth, (i * 53) % ScreenHeight, 0.0, 5);
    // vx runs from -3 to 3 and vy from -2 to 2. Bullet 17 gets 3 - 3 and 2 - 2, so it stands
    // still.
    bullet.vx = (i % 7) - 3.0;
    bullet.vy = (i % 5) - 2.0;
    scene.push_back(bullet);
  }
  return scene;
}

void BM_UpdateEnemiesCrowdedLevel(benchmark::State& state) {
  PlayerShip ship = InitialShip();
  Progress progress{559, WaveInPlayTimer};
  // The globals point at locals of this function, so they are reset before it returns.
  playerShip = &ship;
  gameProgress = &progress;
  const std::vector<Enemy> scene = CrowdedScene(static_cast<int>(state.range(0)));
  size_t recordsAfter = 0;
  for (auto _ : state) {
    // The update changes the list, so each pass gets fresh copies of the scene and the same seed,
    // with the clock stopped.
    state.PauseTiming();
    enemyList.clear();
    for (const Enemy& enemy : scene) enemyList.push_back(std::make_unique<Enemy>(enemy));
    SRand(559);
    state.ResumeTiming();
    UpdateEnemies();
    recordsAfter = enemyList.size();
  }
  state.counters["records_before"] = static_cast<double>(scene.size());
  state.counters["records_after"] = static_cast<double>(recordsAfter);
  enemyList.clear();
  playerShip = nullptr;
  gameProgress = nullptr;
}
// The argument counts bullets only. The scene holds 40 + 18 = 58 other enemies, so 100 gives
// records_before 158.
BENCHMARK(BM_UpdateEnemiesCrowdedLevel)->Arg(100)->Arg(400)->Arg(1600);

}  // namespace

BENCHMARK_MAIN();
