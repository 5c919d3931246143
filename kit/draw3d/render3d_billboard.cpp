/*
 * Draws an image as an upright rectangle at a point in the world. The corners are worked out in
 * view space and passed as two triangles through the shared clipping, fog and batching code.
 */
#include <cmath>

#include "kit/draw2d/draw2d_internal.h"
#include "kit/draw3d/render3d.h"
#include "numeric/portable_math.h"

int DrawBillboard3D(VECTOR position, float cx, float cy, float size, float angle, int handle,
                    int transFlag, int turnFlag) {
  using namespace kit::detail;
  SDL_Texture* texture = ImageTexture(handle);
  if (texture == nullptr || RendererForSetup() == nullptr) return -1;
  const float values[] = {position.x, position.y, position.z, cx, cy, size, angle};
  for (const float value : values) {
    if (!std::isfinite(value)) return -1;
  }
  int width = 0;
  int height = 0;
  // The width check also protects the division by width below.
  if (SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) != 0 || width <= 0) return -1;
  if (CurrentDrawState().blendMode == DX_BLENDMODE_INVSRC) {
    if (SDL_Texture* inverted = InvertedImageTexture(handle)) texture = inverted;
  }

  // The picture stands upright facing the eye; image point (cx, cy) sits at
  // position, and the angle turns it clockwise on screen about that point.
  const Camera3D& camera = CurrentCamera();
  const double across = size;
  // size is the width in world units and the height follows the image: size 100 with a 200 x 50
  // picture gives 25.
  const double up = static_cast<double>(size) * height / width;
  const double c = PortableCos(angle);
  const double s = PortableSin(angle);
  const float imageCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  ViewPoint corners[4];
  for (int i = 0; i < 4; ++i) {
    const double x = (imageCorners[i][0] - cx) * across;
    const double y = (cy - imageCorners[i][1]) * up;
    // At a quarter turn c is 0 and s is 1, so a corner at (1, 0) goes to (0, -1): from right to
    // below, clockwise.
    corners[i].x = position.x - camera.eyeX + x * c + y * s;
    corners[i].y = position.y - camera.eyeY - x * s + y * c;
    corners[i].z = position.z - camera.eyeZ;
    // Mirrors the picture only; the corners stay where they are.
    corners[i].u = turnFlag ? 1.0f - imageCorners[i][0] : imageCorners[i][0];
    corners[i].v = imageCorners[i][1];
  }
  // Static so that its vectors can be reused between calls; the flush below draws the triangles
  // before returning.
  static TriangleBatch batch;
  const SurfaceStyle style = StyleForDrawing(texture, 1, 1, 1, 1, transFlag != 0);
  AddViewTriangle(batch, style, corners[0], corners[1], corners[2]);
  AddViewTriangle(batch, style, corners[0], corners[2], corners[3]);
  FlushTriangles(batch);
  return 0;
}
