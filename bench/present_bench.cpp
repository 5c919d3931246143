// What presenting a frame costs in a large window: the 640 x 480 back buffer
// scaled into a window surface of common desktop sizes, by whole factors
// (nearest neighbour) or filling the largest 4:3 fit (sharp: enlarged by the
// next whole factor, shrunk linearly), and the black borders around it (drawn
// only after the window changes).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/window/letterbox.h"
#include "kit/window/sharp_scale.h"

namespace {

constexpr int PictureWidth = 640;
constexpr int PictureHeight = 480;

struct Buffers {
  std::vector<uint32_t> picture;
  std::vector<uint32_t> surface;
  kit::detail::ConstPixelRows source;
  kit::detail::PixelRows target;
  kit::detail::PictureRect place;

  Buffers(int width, int height)
      : picture(size_t{PictureWidth} * PictureHeight), surface(size_t(width) * height) {
    for (size_t i = 0; i < picture.size(); ++i)
      picture[i] = 0xFF000000u | uint32_t(i * 2654435761u);
    source = {reinterpret_cast<const uint8_t*>(picture.data()), PictureWidth, PictureHeight,
              PictureWidth * 4};
    target = {reinterpret_cast<uint8_t*>(surface.data()), width, height, width * 4};
    place = kit::detail::FitPicture(width, height, PictureWidth, PictureHeight);
  }
};

// Every frame: the picture alone.
void ScalePicture(benchmark::State& state) {
  Buffers buffers(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    kit::detail::ScaleNearest(buffers.source, buffers.target, buffers.place);
    benchmark::DoNotOptimize(buffers.surface.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(buffers.place.width) + "x" + std::to_string(buffers.place.height));
}
BENCHMARK(ScalePicture)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Args({1366, 768})
    ->Args({600, 400})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMicrosecond);

// Every frame, filling the window: the picture at the largest 4:3 fit.
void ScalePictureSharp(benchmark::State& state) {
  Buffers buffers(int(state.range(0)), int(state.range(1)));
  buffers.place = kit::detail::FillPicture(buffers.target.width, buffers.target.height,
                                           PictureWidth, PictureHeight);
  for (auto _ : state) {
    kit::detail::ScaleSharp(buffers.source, buffers.target, buffers.place);
    benchmark::DoNotOptimize(buffers.surface.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(buffers.place.width) + "x" + std::to_string(buffers.place.height));
}
BENCHMARK(ScalePictureSharp)
    ->Args({1024, 768})
    ->Args({1366, 768})
    ->Args({1600, 900})
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Args({600, 400})
    ->Unit(benchmark::kMicrosecond);

// A frame after a resize or a switch: the borders as well.
void ScalePictureWithBorders(benchmark::State& state) {
  Buffers buffers(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    kit::detail::FillOutside(buffers.target, buffers.place, 0xFF000000u);
    kit::detail::ScaleNearest(buffers.source, buffers.target, buffers.place);
    benchmark::DoNotOptimize(buffers.surface.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ScalePictureWithBorders)
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
