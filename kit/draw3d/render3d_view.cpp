#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/draw2d/draw2d_internal.h"
#include "kit/draw3d/render3d.h"

namespace kit::detail {
namespace {

Camera3D camera = DefaultCamera();
FogSettings fog;

}  // namespace

Camera3D DefaultCamera() {
  // 60 degrees of vertical view over 480 pixels puts the eye 240 / tan 30
  // (240 times the square root of 3) away from the plane z = 0, where one unit
  // is one pixel. Not std::tan: every build must place the eye alike.
  const double eyeDistance = 240.0 * std::numbers::sqrt3;
  Camera3D result;
  result.eyeX = 320.0;
  result.eyeY = 240.0;
  result.eyeZ = -eyeDistance;
  result.focal = eyeDistance;
  result.centreX = 320.0;
  result.centreY = 240.0;
  result.nearZ = eyeDistance / 10.0;
  result.farZ = eyeDistance + 20000.0;
  return result;
}

const Camera3D& CurrentCamera() { return camera; }
const FogSettings& CurrentFog() { return fog; }

void ResetCamera() { camera = DefaultCamera(); }

double FogAmount(const FogSettings& settings, double depth) {
  if (depth <= settings.start) return 0.0;
  if (depth >= settings.end) return 1.0;
  return (depth - settings.start) / (settings.end - settings.start);
}

void ProjectToScreen(const Camera3D& view, const ViewPoint& point, double& screenX,
                     double& screenY) {
  const double scale = view.focal / point.z;
  screenX = view.centreX + point.x * scale;
  screenY = view.centreY - point.y * scale;
}

}  // namespace kit::detail

// A new drawing target starts with the default camera, whether or not it can be drawn into.
int SetDrawScreen(int screen) {
  kit::detail::ResetCamera();
  return kit::detail::SelectDrawScreen(screen);
}

int SetFogEnable(int flag) {
  kit::detail::fog.enabled = flag != 0;
  return 0;
}

int SetFogColor(int red, int green, int blue) {
  auto unit = [](int channel) { return static_cast<float>(std::clamp(channel, 0, 255)) / 255.0f; };
  kit::detail::fog.red = unit(red);
  kit::detail::fog.green = unit(green);
  kit::detail::fog.blue = unit(blue);
  return 0;
}

int SetFogStartEnd(float start, float end) {
  if (!std::isfinite(start) || !std::isfinite(end)) return -1;
  kit::detail::fog.start = start;
  kit::detail::fog.end = end;
  return 0;
}
