// The 3-D pipeline shared by the model and billboard drawing: camera, fog,
// clipping, tessellation and submission to the renderer.
// Nothing outside kit/ includes this.
#pragma once

#include <SDL2/SDL.h>

#include <vector>

#include "kit/draw3d/model_data.h"
#include "kit/kit.h"

namespace kit::detail {

// A perspective camera looking along +z with y up. A view-space point (x, y, z),
// z > 0, lands on screen at (centreX + x * focal / z, centreY - y * focal / z).
struct Camera3D {
  double eyeX = 0;
  double eyeY = 0;
  double eyeZ = 0;
  double focal = 1;
  double centreX = 0;
  double centreY = 0;
  double nearZ = 1;
  double farZ = 1;
};

// The default camera for a 640 x 480 target: (x, y, 0) lands on pixel (x, 480 - y).
Camera3D DefaultCamera();
const Camera3D& CurrentCamera();
// The camera back to its default (at start-up and with each SetDrawScreen).
void ResetCamera();

struct FogSettings {
  bool enabled = false;
  float red = 0;  // 0..1
  float green = 0;
  float blue = 0;
  double start = 0;
  double end = 1500;
};
const FogSettings& CurrentFog();
// How far a point at view depth z has faded into the fog: 0 up to the start,
// 1 from the end on, linear between.
double FogAmount(const FogSettings& settings, double depth);

// A point in view space (the eye at the origin) with its texture coordinate.
struct ViewPoint {
  double x = 0;
  double y = 0;
  double z = 0;
  float u = 0;
  float v = 0;
};

void ProjectToScreen(const Camera3D& view, const ViewPoint& point, double& screenX,
                     double& screenY);

// The most corners ClipToView can return for a triangle.
inline constexpr int MaxClippedCorners = 9;
// Clips a convex polygon to what lies between the near and far planes and inside
// a band around the screen (which keeps the rasteriser's integers small).
// Returns the count of corners written to out (0 when nothing is left).
int ClipToView(const Camera3D& camera, const ViewPoint* corners, int count, ViewPoint* out);
// Clips a segment the same way; false when nothing of it is left.
bool ClipSegmentToView(const Camera3D& camera, ViewPoint& from, ViewPoint& to);

// Splits a clipped triangle until mapping its texture linearly on screen strays
// less than about a pixel from the true perspective, and appends the pieces
// (three points each). Shared edges split alike, so the pieces leave no cracks.
void TessellateForScreen(const Camera3D& camera, const ViewPoint& a, const ViewPoint& b,
                         const ViewPoint& c, std::vector<ViewPoint>& out);

// How a run of triangles or lines is drawn.
struct SurfaceStyle {
  SDL_Texture* texture = nullptr;  // null: plain colour
  float red = 1;                   // 0..1, before fog
  float green = 1;
  float blue = 1;
  float alpha = 1;
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
};

// The style of a surface under the current blend mode and brightness.
// transparent: the texture's alpha (or the colour's) should show.
SurfaceStyle StyleForDrawing(SDL_Texture* texture, float red, float green, float blue, float alpha,
                             bool transparent);

// Collects triangles of one style and draws them with one renderer call.
struct TriangleBatch {
  SurfaceStyle style;
  std::vector<SDL_Vertex> vertices;
  std::vector<ViewPoint> pieces;
};

// Clips, tessellates, fogs and adds a view-space triangle to the batch; a
// triangle of another style first draws what the batch holds.
void AddViewTriangle(TriangleBatch& batch, const SurfaceStyle& style, const ViewPoint& a,
                     const ViewPoint& b, const ViewPoint& c);
void FlushTriangles(TriangleBatch& batch);

// Clips, fogs and draws a view-space segment in the style's colour.
void DrawViewSegment(const SurfaceStyle& style, ViewPoint from, ViewPoint to);

// ---- Models ----------------------------------------------------------------

struct ModelPlacement {
  VECTOR position{0, 0, 0};
  VECTOR rotation{0, 0, 0};  // radians about x, then y, then z
  VECTOR scale{1, 1, 1};
  bool wireFrame = false;
  bool useZBuffer = true;
};

// Where a model point ends up in the world: scaled, rotated, then moved.
ModelPoint PlaceModelPoint(const ModelPlacement& placement, const ModelPoint& point);

// Draws a mesh under the current camera, fog, blend mode and brightness.
void DrawModelMesh(const ModelMesh& mesh, const ModelPlacement& placement);

}  // namespace kit::detail
