/*
 * Draws each explosion frame as a field of heat and packs the frames into one sheet. A frame adds
 * up fireball and ring for each pixel in a buffer of doubles, lays the sparks over it by taking
 * the larger value, and only then turns heat into colour. All randomness is hashed from
 * coordinates and fixed seeds, so a frame depends on its number alone and frames could be drawn in
 * any order.
 */
#include "assets/generator/explosion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace assetgen {
namespace {

constexpr double Centre = ExplosionCell / 2.0;

// A fixed hash, so every build draws the same sparks and the same ragged edge.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x85ebca6bu;
  h ^= h >> 16;
  return h;
}

double Unit(uint32_t x, uint32_t y, uint32_t seed) {
  // The low 24 bits over 2^24, so the result can be 0 but never reaches 1.
  return (Hash(x, y, seed) & 0xffffff) / 16777216.0;
}

// Smooth value noise on a lattice of the given cell size, 0 .. 1.
double ValueNoise(double x, double y, double cell, uint32_t seed) {
  const double gx = x / cell, gy = y / cell;
  // Floor rather than a plain cast, because the drifting coordinates go below zero and a cast
  // would round those toward zero, merging two cells.
  const int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
  const double fx = gx - ix, fy = gy - iy;
  // The smoothstep curve is flat at both ends, so no crease shows where two lattice cells meet.
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  auto at = [&](int cx, int cy) {
    // The offset keeps lattice coordinates positive: in frame 28, y = 0 is sampled at -25.2, which
    // is cell -4 at size 7 and is hashed as 996.
    return Unit(static_cast<uint32_t>(cx + 1000), static_cast<uint32_t>(cy + 1000), seed);
  };
  const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
  const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
  return top + (bottom - top) * sy;
}

// Heat 0 .. 1 to a short fire ramp, stepped like a palette.
Rgba FireColour(double heat) {
  struct Step {
    double from;
    Rgba colour;
  };
  static constexpr std::array<Step, 7> Steps{{
      {0.92, {255, 255, 240, 255}},
      {0.78, {255, 240, 150, 255}},
      {0.62, {255, 200, 60, 255}},
      {0.46, {255, 140, 20, 255}},
      {0.32, {220, 80, 10, 255}},
      {0.20, {150, 40, 10, 255}},
      {0.10, {80, 16, 8, 255}},
  }};
  // Steps run from hot to cool and the first one reached wins: 0.5 misses 0.62 and takes the 0.46
  // orange. Keep that order when adding one.
  for (const Step& step : Steps) {
    if (heat >= step.from) return step.colour;
  }
  return Rgba{0, 0, 0, 0};
}

struct Spark {
  double angle;
  double speed;  // final distance in pixels
  double heat;
};

std::array<Spark, 28> Sparks() {
  std::array<Spark, 28> sparks{};
  for (size_t i = 0; i < sparks.size(); ++i) {
    const uint32_t n = static_cast<uint32_t>(i);
    // Each spark stays in the first 0.7 of its own 1/28 of the circle, so no two can share an
    // angle.
    sparks[i].angle = 2 * std::numbers::pi * (i + 0.7 * Unit(n, 1, 77)) / sparks.size();
    sparks[i].speed = 22 + 12 * Unit(n, 2, 77);
    sparks[i].heat = 0.75 + 0.25 * Unit(n, 3, 77);
  }
  return sparks;
}

}  // namespace

Image ExplosionFrame(int frame) {
  const double t = static_cast<double>(frame) / (ExplosionFrames - 1);  // 0 .. 1
  // The fireball swells fast, then cools and breaks up.
  const double coreRadius = 9 + 17 * (1 - std::pow(1 - std::min(1.0, t * 3.0), 2)) + 6 * t;
  // Starts above 1, which holds the middle white for a while, and drops below zero at about t =
  // 0.86, where the fireball is gone.
  const double coreHeat = 1.3 - 1.45 * std::pow(t, 0.7);
  // Stops at 38, so the ring with its 2 pixels of falloff just fits the half cell of 40.
  const double ringRadius = 10 + 28 * std::sqrt(std::min(1.0, t * 2.2));
  const double ringHeat = std::max(0.0, 0.95 - 2.0 * t);
  const double sparkTravel = 1 - std::pow(1 - t, 1.7);
  // Ends near 0.10, and spark.heat is below 1, so the sparks fall under the ramp's lowest step and
  // the last frame is empty.
  const double sparkHeat = std::max(0.0, 1.15 - 1.05 * t);

  std::vector<double> heat(ExplosionCell * ExplosionCell, 0.0);
  for (int y = 0; y < ExplosionCell; ++y) {
    for (int x = 0; x < ExplosionCell; ++x) {
      const double dx = x + 0.5 - Centre, dy = y + 0.5 - Centre;
      const double d = std::sqrt(dx * dx + dy * dy);
      const double ragged = ValueNoise(x + frame * 0.7, y - frame * 0.9, 7.0, 11);
      const double fine = ValueNoise(x - frame * 0.5, y + frame * 0.4, 3.5, 23);
      // Noise moves the edge between 0.8 and 1.15 of the radius, at most 36.8 pixels when the
      // radius is 32.
      const double edge = coreRadius * (0.8 + 0.35 * ragged);
      double h = 0;
      if (d < edge) {
        // The middle burns out first, and the fireball tears apart as it cools.
        const double hollow = 1 - 0.7 * t * (1 - d / edge);
        h += coreHeat * (1 - 0.5 * std::pow(d / edge, 2)) * (0.75 + 0.35 * ragged) * hollow;
        h -= 0.7 * t * (1 - fine);
      }
      const double ringDistance = std::abs(d - ringRadius);
      if (ringDistance < 2.0) h += ringHeat * (1 - ringDistance / 2.0) * (0.6 + 0.5 * ragged);
      heat[y * ExplosionCell + x] = std::max(0.0, h);
    }
  }
  for (const Spark& spark : Sparks()) {
    const double r = 6 + spark.speed * sparkTravel;
    const double sx = Centre + r * std::cos(spark.angle), sy = Centre + r * std::sin(spark.angle);
    const double hot = spark.heat * sparkHeat;
    // A head, two pixels wide while it is hot, and a short trail toward the centre.
    for (int k = 0; k < 5; ++k) {
      // The trail closes up with time: points lie 1.92 pixels apart at first and 0.32 at the end.
      const double back = k * 1.6 * (1.2 - t);
      const int px = static_cast<int>(sx - back * std::cos(spark.angle));
      const int py = static_cast<int>(sy - back * std::sin(spark.angle));
      const int size = (k == 0 && hot > 0.6) ? 2 : 1;
      for (int oy = 0; oy < size; ++oy) {
        for (int ox = 0; ox < size; ++ox) {
          const int qx = px + ox, qy = py + oy;
          // A spark can travel 40 pixels from the centre, so heads may leave the cell. Unchecked,
          // they would land in a neighbouring row or outside the buffer.
          if (qx < 0 || qy < 0 || qx >= ExplosionCell || qy >= ExplosionCell) continue;
          double& h = heat[qy * ExplosionCell + qx];
          // The larger value, not the sum, so trail points that share a pixel don't heat it up.
          h = std::max(h, hot * (1 - 0.18 * k));
        }
      }
    }
  }

  Image image = MakeImage(ExplosionCell, ExplosionCell);
  for (int y = 0; y < ExplosionCell; ++y) {
    for (int x = 0; x < ExplosionCell; ++x) {
      PixelAt(image, x, y) = FireColour(std::clamp(heat[y * ExplosionCell + x], 0.0, 1.0));
    }
  }
  return image;
}

Image MakeExplosionSheet() {
  Image sheet = MakeImage(ExplosionCell * ExplosionColumns, ExplosionCell * ExplosionRows);
  for (int frame = 0; frame < ExplosionFrames; ++frame) {
    const Image cell = ExplosionFrame(frame);
    // Frame 10 goes to column 2, row 1, so its corner is (160, 80). Cells after the last frame
    // stay transparent.
    const int left = frame % ExplosionColumns * ExplosionCell;
    const int top = frame / ExplosionColumns * ExplosionCell;
    for (int y = 0; y < ExplosionCell; ++y) {
      for (int x = 0; x < ExplosionCell; ++x)
        PixelAt(sheet, left + x, top + y) = PixelAt(cell, x, y);
    }
  }
  return sheet;
}

}  // namespace assetgen
