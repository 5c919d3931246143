// The cost of play: the update half of a frame without drawing, whole frames
// on the software renderer, the start screen, and the shot-against-enemy
// collision pass as both lists grow. The whole frames and the start screen are
// measured beside the older paths too: SDL's renderer, and the C library's
// arithmetic of play.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/play_scene.h"
#include "enemies/enemy.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "player/shots.h"
#include "rules/collisions.h"
#include "world/play_math.h"

namespace {

using bench::SceneKind;

void CountLists(benchmark::State& state) {
  state.counters["enemy_records"] = static_cast<double>(enemyList.size());
  state.counters["shots"] = static_cast<double>(shotList.size());
}

void BM_PlayStep(benchmark::State& state, SceneKind kind) {
  bench::PlayInstances& play = bench::StartPlay();
  for (auto _ : state) {
    state.PauseTiming();
    bench::BuildScene(play, kind);
    state.ResumeTiming();
    bench::RunPlayStep(play);
  }
  CountLists(state);
}
BENCHMARK_CAPTURE(BM_PlayStep, calm_level_1, SceneKind::Calm)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlayStep, heaviest_level_559, SceneKind::Heaviest)
    ->Unit(benchmark::kMicrosecond);

// Whole frames through the kit's own blitter, or through SDL's renderer as
// the kit drew before, in the same run; and with play's sines, cosines, arc
// tangents and powers from the C library, as play computed them before the
// portable functions.
enum class Blitter { Own, Sdl };

void BM_WholeFrame(benchmark::State& state, SceneKind kind, Blitter blitter,
                   PlayArithmetic arithmetic) {
  bench::PlayInstances& play = bench::StartPlay();
  kit::UseSdlBlitter(blitter == Blitter::Sdl);
  UsePlayArithmetic(arithmetic);
  for (auto _ : state) {
    state.PauseTiming();
    bench::BuildScene(play, kind);
    state.ResumeTiming();
    bench::RunWholeFrame(play);
  }
  UsePlayArithmetic(PlayArithmetic::Portable);
  kit::UseSdlBlitter(false);
  CountLists(state);
  benchmark::DoNotOptimize(kit::ReadBackBufferPixel(320, 240));
}
BENCHMARK_CAPTURE(BM_WholeFrame, calm_level_1, SceneKind::Calm, Blitter::Own,
                  PlayArithmetic::Portable)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeFrame, heaviest_level_559, SceneKind::Heaviest, Blitter::Own,
                  PlayArithmetic::Portable)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeFrame, calm_level_1_c_library, SceneKind::Calm, Blitter::Own,
                  PlayArithmetic::CLibrary)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeFrame, heaviest_level_559_c_library, SceneKind::Heaviest, Blitter::Own,
                  PlayArithmetic::CLibrary)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeFrame, calm_level_1_sdl_blitter, SceneKind::Calm, Blitter::Sdl,
                  PlayArithmetic::Portable)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeFrame, heaviest_level_559_sdl_blitter, SceneKind::Heaviest, Blitter::Sdl,
                  PlayArithmetic::Portable)
    ->Unit(benchmark::kMillisecond);

void BM_StartScreenFrame(benchmark::State& state, Blitter blitter, PlayArithmetic arithmetic) {
  bench::PlayInstances& play = bench::StartPlay();
  kit::UseSdlBlitter(blitter == Blitter::Sdl);
  UsePlayArithmetic(arithmetic);
  for (auto _ : state) bench::RunStartScreenFrame(play);
  UsePlayArithmetic(PlayArithmetic::Portable);
  kit::UseSdlBlitter(false);
}
BENCHMARK_CAPTURE(BM_StartScreenFrame, own_blitter, Blitter::Own, PlayArithmetic::Portable)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartScreenFrame, own_blitter_c_library, Blitter::Own,
                  PlayArithmetic::CLibrary)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartScreenFrame, sdl_blitter, Blitter::Sdl, PlayArithmetic::Portable)
    ->Unit(benchmark::kMillisecond);

// Ships spread over the screen and a stream of shots; a few shots land.
void FillCollisionScene(int ships, int shots) {
  enemyList.clear();
  shotList.clear();
  for (int i = 0; i < ships; ++i) {
    const double x = 40.0 + (i * 53) % 560;
    const double y = 40.0 + (i * 31) % 400;
    enemyList.push_back(
        std::make_unique<Enemy>(Enemy{x, y, 0.0, 0.0, Cruiser, true, 0.0, 0, 1000000, false}));
  }
  for (int i = 0; i < shots; ++i) {
    SpawnShot((i * 97) % ScreenWidth, (i * 89) % ScreenHeight, 0.1 * i);
  }
}

void BM_CheckShotHits(benchmark::State& state) {
  bench::StartPlay();
  const int ships = static_cast<int>(state.range(0));
  const int shots = static_cast<int>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    FillCollisionScene(ships, shots);
    state.ResumeTiming();
    CheckShotHits();
  }
  state.counters["pairs"] = static_cast<double>(ships) * shots;
  enemyList.clear();
  shotList.clear();
}
BENCHMARK(BM_CheckShotHits)
    ->ArgsProduct({{4, 16, 64, 256}, {8, 32, 128, 512}})
    ->ArgNames({"ships", "shots"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
