/*
 * Turns view-space triangles and line segments into SDL draw calls, with brightness, blending and
 * fog applied on the way. StyleForDrawing freezes the current draw state into a style;
 * AddViewTriangle clips and projects a triangle with it and appends the vertices to a batch, which
 * FlushTriangles draws. Callers must flush after their last triangle, or it stays undrawn in the
 * batch. Segments skip the batch and are drawn at once. Camera and fog are read when geometry is
 * added, not when it is flushed.
 */
#include <algorithm>
#include <cmath>

#include "kit/draw2d/draw2d_internal.h"
#include "kit/draw3d/render3d.h"

namespace kit::detail {
namespace {

// Clamps first, so overbright or negative channels saturate instead of wrapping; 0.5 gives 127.5,
// which rounds to 128.
Uint8 ToByte(double unit) {
  return static_cast<Uint8>(std::lround(std::clamp(unit, 0.0, 1.0) * 255.0));
}

// Colour faded toward the fog: exact for plain colours and for a black fog on
// textures (where the vertex colour multiplies the texture).
SDL_Color FoggedColour(const SurfaceStyle& style, double depth) {
  const FogSettings& fog = CurrentFog();
  double amount = fog.enabled ? FogAmount(fog, depth) : 0.0;
  auto channel = [amount](float own, float fogged) { return own + (fogged - own) * amount; };
  // Alpha is not faded: with amount 0.5, red 1.0 and fog red 0.5 meet at 0.75 (byte 191) while
  // opacity stays the same.
  return SDL_Color{ToByte(channel(style.red, fog.red)), ToByte(channel(style.green, fog.green)),
                   ToByte(channel(style.blue, fog.blue)), ToByte(style.alpha)};
}

// The rasteriser truncates toward zero; rounding here puts a world point that
// lands on a pixel corner exactly there.
float ToPixel(double coordinate) { return static_cast<float>(std::floor(coordinate + 0.5)); }

// The projection divides by point.z, so z must not be zero; AddViewTriangle calls this only after
// ClipToView.
SDL_Vertex ToVertex(const SurfaceStyle& style, const ViewPoint& point) {
  double x, y;
  ProjectToScreen(CurrentCamera(), point, x, y);
  SDL_Vertex vertex;
  vertex.position = SDL_FPoint{ToPixel(x), ToPixel(y)};
  vertex.color = FoggedColour(style, point.z);
  // The renderer refuses coordinates outside the image; there is no wrapping.
  vertex.tex_coord = SDL_FPoint{std::clamp(point.u, 0.0f, 1.0f), std::clamp(point.v, 0.0f, 1.0f)};
  return vertex;
}

// Texture and blend mode hold for a whole SDL_RenderGeometry call, so triangles in one batch must
// agree on them. A different colour also starts a new batch.
bool SameStyle(const SurfaceStyle& a, const SurfaceStyle& b) {
  return a.texture == b.texture && a.red == b.red && a.green == b.green && a.blue == b.blue &&
         a.alpha == b.alpha && a.blend == b.blend;
}

}  // namespace

// Brightness scales the colour here, once: red 0.8 with brightRed 128 becomes about 0.4.
SurfaceStyle StyleForDrawing(SDL_Texture* texture, float red, float green, float blue, float alpha,
                             bool transparent) {
  const DrawState& state = CurrentDrawState();
  SurfaceStyle style;
  style.texture = texture;
  style.red = red * static_cast<float>(std::clamp(state.brightRed, 0, 255)) / 255.0f;
  style.green = green * static_cast<float>(std::clamp(state.brightGreen, 0, 255)) / 255.0f;
  style.blue = blue * static_cast<float>(std::clamp(state.brightBlue, 0, 255)) / 255.0f;
  const float opacity = static_cast<float>(std::clamp(state.blendParam, 0, 255)) / 255.0f;
  switch (state.blendMode) {
    case DX_BLENDMODE_ALPHA:
    // Blends like plain alpha; for textured models DrawModelMesh has already picked an inverted
    // texture.
    case DX_BLENDMODE_INVSRC:
      style.blend = SDL_BLENDMODE_BLEND;
      style.alpha = alpha * opacity;
      break;
    case DX_BLENDMODE_ADD:
      style.blend = SDL_BLENDMODE_ADD;
      style.alpha = alpha * opacity;
      break;
    default:
      // blendParam plays no part here. Opaque surfaces overwrite the target unless the caller asks
      // for blending, as DrawModelMesh does for textures.
      style.blend = transparent || alpha < 1.0f ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
      style.alpha = alpha;
      break;
  }
  return style;
}

void AddViewTriangle(TriangleBatch& batch, const SurfaceStyle& style, const ViewPoint& a,
                     const ViewPoint& b, const ViewPoint& c) {
  // Must come before the style is replaced, because the flush draws all waiting vertices with
  // batch.style.
  if (!batch.vertices.empty() && !SameStyle(batch.style, style)) FlushTriangles(batch);
  batch.style = style;
  const Camera3D& camera = CurrentCamera();
  const ViewPoint corners[3] = {a, b, c};
  ViewPoint clipped[MaxClippedCorners];
  const int count = ClipToView(camera, corners, 3, clipped);
  // Plain untextured, unfogged surfaces map nothing that perspective could bend.
  const bool tessellate = style.texture != nullptr || CurrentFog().enabled;
  // Splits the clipped polygon into a fan around corner 0: four corners give (0,1,2) and (0,2,3),
  // fewer than three give nothing.
  for (int i = 1; i + 1 < count; ++i) {
    if (!tessellate) {
      batch.vertices.push_back(ToVertex(style, clipped[0]));
      batch.vertices.push_back(ToVertex(style, clipped[i]));
      batch.vertices.push_back(ToVertex(style, clipped[i + 1]));
      continue;
    }
    // The loop below copies everything in pieces, so it starts empty for each fan triangle.
    batch.pieces.clear();
    TessellateForScreen(camera, clipped[0], clipped[i], clipped[i + 1], batch.pieces);
    for (const ViewPoint& point : batch.pieces) batch.vertices.push_back(ToVertex(style, point));
  }
}

// The pixels a drawing through points can reach, with a pixel more each way
// for the rasteriser's rounding.
struct PixelBounds {
  float left = 0.0f;
  float top = 0.0f;
  float right = -1.0f;
  float bottom = -1.0f;
  bool anyPoint = false;
  bool allFinite = true;

  void Add(const SDL_FPoint& point) {
    allFinite = allFinite && std::isfinite(point.x) && std::isfinite(point.y);
    // The first point replaces the initial values; taking the minimum with them would pull the
    // origin into every area.
    left = anyPoint ? std::min(left, point.x) : point.x;
    right = anyPoint ? std::max(right, point.x) : point.x;
    top = anyPoint ? std::min(top, point.y) : point.y;
    bottom = anyPoint ? std::max(bottom, point.y) : point.y;
    anyPoint = true;
  }
};

// The renderer, noting where the drawing lands; anything not finite counts
// as drawing everywhere.
SDL_Renderer* RendererFor(const PixelBounds& bounds) {
  // Has to precede the conversions below: a NaN passes through std::clamp, and casting it to int
  // is undefined.
  if (!bounds.allFinite) return Renderer();
  if (!bounds.anyPoint) return RendererForSetup();
  // Far off the screen counts as just past its edge: the renderer clips there.
  const auto pixel = [](float value) {
    return static_cast<int>(std::clamp(value, -4096.0f, 4096.0f));
  };
  const int x = pixel(std::floor(bounds.left)) - 1;
  const int y = pixel(std::floor(bounds.top)) - 1;
  // Points from x 10 to 20 give x = 9 and width 13, covering pixels 9 to 21.
  return RendererWithin(SDL_Rect{x, y, pixel(std::ceil(bounds.right)) + 2 - x,
                                 pixel(std::ceil(bounds.bottom)) + 2 - y});
}

// Leaves the batch empty on every path, so without a renderer the waiting triangles are dropped.
void FlushTriangles(TriangleBatch& batch) {
  SDL_Renderer* renderer = RendererForSetup();
  if (renderer == nullptr || batch.vertices.empty()) {
    batch.vertices.clear();
    return;
  }
  const int count = static_cast<int>(batch.vertices.size());
  PixelBounds bounds;
  for (const SDL_Vertex& vertex : batch.vertices) bounds.Add(vertex.position);
  // Called only to note the area; the drawing uses the renderer fetched above.
  RendererFor(bounds);
  if (batch.style.texture != nullptr) {
    // SDL blends textured geometry by the texture's own mode, which outlives this call, so it is
    // put back for other users of the texture.
    SDL_BlendMode previous = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(batch.style.texture, &previous);
    SDL_SetTextureBlendMode(batch.style.texture, batch.style.blend);
    SDL_RenderGeometry(renderer, batch.style.texture, batch.vertices.data(), count, nullptr, 0);
    SDL_SetTextureBlendMode(batch.style.texture, previous);
  } else {
    // Without a texture, SDL takes the renderer's draw blend mode instead.
    SDL_BlendMode previous = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer, &previous);
    SDL_SetRenderDrawBlendMode(renderer, batch.style.blend);
    SDL_RenderGeometry(renderer, nullptr, batch.vertices.data(), count, nullptr, 0);
    SDL_SetRenderDrawBlendMode(renderer, previous);
  }
  batch.vertices.clear();
}

// The ends are taken by value because clipping moves them. Triangles still waiting in a batch will
// land on top of this line.
void DrawViewSegment(const SurfaceStyle& style, ViewPoint from, ViewPoint to) {
  SDL_Renderer* renderer = RendererForSetup();
  if (renderer == nullptr) return;
  const Camera3D& camera = CurrentCamera();
  if (!ClipSegmentToView(camera, from, to)) return;
  double x1, y1, x2, y2;
  ProjectToScreen(camera, from, x1, y1);
  ProjectToScreen(camera, to, x2, y2);
  // One colour serves the whole line, fogged at its middle: ends at depths 400 and 600 use 500.
  const SDL_Color colour = FoggedColour(style, (from.z + to.z) * 0.5);
  // Blend mode and colour are left changed; DrawEdges saves and restores them around its loop.
  SDL_SetRenderDrawBlendMode(renderer, style.blend);
  SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
  const SDL_FPoint ends[] = {{ToPixel(x1), ToPixel(y1)}, {ToPixel(x2), ToPixel(y2)}};
  PixelBounds bounds;
  for (const SDL_FPoint& end : ends) bounds.Add(end);
  RendererFor(bounds);
  SDL_RenderDrawLineF(renderer, ends[0].x, ends[0].y, ends[1].x, ends[1].y);
}

}  // namespace kit::detail
