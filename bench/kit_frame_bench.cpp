// What one frame of play costs the kit on the software renderer, headless:
// twelve full-screen star-layer draws, 300 additive rotated sprites and three
// lines of text, at the brightness the game leaves set (254).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>

#include "kit/kit.h"
#include "kit/kit_control.h"

namespace {

// Image handles, with -1 for a sprite not made yet.
struct Scene {
  std::array<int, 6> layers{};
  int sprite = -1;
};

// Runs its body once per process. The options and pacing are set before DxLib_Init, so the kit
// already starts without a window or sound.
void StartKit() {
  static bool started = false;
  if (started) return;
  kit::StartOptions options;
  options.headless = true;
  options.silent = true;
  kit::SetStartOptions(options);
  kit::SetFramePacing(false);
  if (DxLib_Init() != 0) std::abort();
  started = true;
}

Scene MakeScene() {
  StartKit();
  // A fixed seed keeps the layers alike from run to run of the same build.
  SRand(7);
  Scene scene;
  for (int& layer : scene.layers) {
    layer = MakeScreen(640, 480, TRUE);
    SetDrawScreen(layer);
    for (int dot = 0; dot < 50; ++dot) {
      const unsigned int colour = GetColor(GetRand(255), GetRand(255), GetRand(255));
      const int y = GetRand(480);
      DrawPixel(GetRand(640), y, colour);
    }
  }
  // A 16 x 16 sprite: a bright diamond on transparency.
  scene.sprite = MakeScreen(16, 16, TRUE);
  SetDrawScreen(scene.sprite);
  // Each pass draws a row and its mirror image 15 - row, 2 * row pixels wide as the right edge is
  // excluded: row 7 covers x 1 to 14, row 0 nothing.
  for (int row = 0; row < 8; ++row) {
    DrawBox(8 - row, row, 8 + row, row + 1, GetColor(255, 160, 64), TRUE);
    DrawBox(8 - row, 15 - row, 8 + row, 16 - row, GetColor(255, 160, 64), TRUE);
  }
  // Without this the frames would be drawn into the sprite.
  SetDrawScreen(DX_SCREEN_BACK);
  return scene;
}

void DrawStars(const Scene& scene, int frame) {
  for (int i = 0; i < 6; ++i) {
    // Layer i moves i + 1 pixels a frame. At frame 100 layer 5 has y = 600 % 480 = 120, and its
    // copies at -360 and 120 together cover the screen.
    const int y = (frame * (i + 1)) % 480;
    DrawGraph(0, y - 480, scene.layers[i], TRUE);
    DrawGraph(0, y, scene.layers[i], TRUE);
  }
}

void DrawSprites(const Scene& scene, int frame) {
  SetDrawBlendMode(DX_BLENDMODE_ADD, 255);
  for (int i = 0; i < 300; ++i) {
    const int x = (i * 97 + frame * 3) % 640;
    const int y = (i * 61 + frame * 5) % 480;
    DrawRotaGraph(x, y, 1.5, i * 0.1 + frame * 0.05, scene.sprite, TRUE);
  }
  // The blend mode stays set in the kit, so it is put back before the text and the next frame's
  // stars.
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

void DrawText() {
  DrawFormatString(0, 0, GetColor(255, 255, 255), "LIFE: %d", 3);
  DrawFormatString(0, 16, GetColor(255, 255, 255), "HIGH SCORE: %08d", 123456);
  DrawFormatString(0, 32, GetColor(255, 255, 255), "SCORE     : %08d", 4321);
}

// Built on the first call and shared by all the variants, which fetch it before their timed loop.
const Scene& TheScene() {
  static const Scene scene = MakeScene();
  return scene;
}

// The parts of a frame, alone and together: 1 stars, 2 sprites, 4 text.
void BM_Frame(benchmark::State& state, int parts) {
  const Scene& scene = TheScene();
  int frame = 0;
  for (auto _ : state) {
    ClearDrawScreen();
    SetDrawBright(254, 254, 254);
    if ((parts & 1) != 0) DrawStars(scene, frame);
    if ((parts & 2) != 0) DrawSprites(scene, frame);
    if ((parts & 4) != 0) DrawText();
    ScreenFlip();
    ++frame;
    benchmark::DoNotOptimize(kit::ReadBackBufferPixel(320, 240));
  }
}
// The last argument is the sum of the parts: 7 = 1 + 2 + 4 draws them all. 0 draws none and leaves
// the clearing, flip and pixel read that the other variants also pay for.
BENCHMARK_CAPTURE(BM_Frame, whole_frame, 7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, twelve_star_layers, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, sprites_300_additive_rotated, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, three_text_lines, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, clear_and_flip_only, 0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
