#include <algorithm>
#include <cmath>
#include <numeric>

#include "kit/draw2d/draw2d_internal.h"
#include "kit/draw3d/render3d.h"
#include "numeric/portable_math.h"

namespace kit::detail {
namespace {

// World placement as one matrix: rows of (scale, then rotation) and the offset.
struct Placement3x4 {
  double m[3][3];
  double offset[3];
};

// Rotations use the textbook matrices in the world frame (x right, y up,
// z away from the viewer), applied about x, then y, then z:
//   about x, +y turns toward +z (a positive angle tips the top away);
//   about y, +z turns toward +x;
//   about z, +x turns toward +y (counter-clockwise as seen on screen).
// So a model whose nose is +x, turned by -heading about z, points along the
// screen heading (cos heading, sin heading) with screen y downward.
Placement3x4 MakePlacement(const ModelPlacement& placement) {
  const double cx = PortableCos(placement.rotation.x), sx = PortableSin(placement.rotation.x);
  const double cy = PortableCos(placement.rotation.y), sy = PortableSin(placement.rotation.y);
  const double cz = PortableCos(placement.rotation.z), sz = PortableSin(placement.rotation.z);
  const double rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
  const double ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
  const double rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
  double zy[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      zy[r][c] = rz[r][0] * ry[0][c] + rz[r][1] * ry[1][c] + rz[r][2] * ry[2][c];
    }
  }
  const double scale[3] = {placement.scale.x, placement.scale.y, placement.scale.z};
  Placement3x4 result;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      result.m[r][c] = (zy[r][0] * rx[0][c] + zy[r][1] * rx[1][c] + zy[r][2] * rx[2][c]) * scale[c];
    }
  }
  result.offset[0] = placement.position.x;
  result.offset[1] = placement.position.y;
  result.offset[2] = placement.position.z;
  return result;
}

void Apply(const Placement3x4& placement, const ModelPoint& p, double out[3]) {
  for (int r = 0; r < 3; ++r) {
    out[r] = placement.m[r][0] * p.x + placement.m[r][1] * p.y + placement.m[r][2] * p.z +
             placement.offset[r];
  }
}

struct Scratch {
  std::vector<ViewPoint> view;  // the mesh positions in view space
  std::vector<int> order;
  std::vector<double> depth;
  std::vector<SurfaceStyle> styles;
  std::vector<SurfaceStyle> lineStyles;
  TriangleBatch batch;
};

void DrawSurfaces(const ModelMesh& mesh, const ModelPlacement& placement, Scratch& scratch) {
  const size_t count = mesh.triangles.size();
  scratch.order.resize(count);
  std::iota(scratch.order.begin(), scratch.order.end(), 0);
  if (placement.useZBuffer) {
    // No depth buffer in the software renderer: draw the farthest first.
    scratch.depth.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const ModelTriangle& t = mesh.triangles[i];
      scratch.depth[i] =
          scratch.view[t.corner[0]].z + scratch.view[t.corner[1]].z + scratch.view[t.corner[2]].z;
    }
    std::stable_sort(scratch.order.begin(), scratch.order.end(),
                     [&](int a, int b) { return scratch.depth[a] > scratch.depth[b]; });
  }
  for (const int index : scratch.order) {
    const ModelTriangle& t = mesh.triangles[index];
    ViewPoint corners[3];
    for (int k = 0; k < 3; ++k) {
      corners[k] = scratch.view[t.corner[k]];
      corners[k].u = t.u[k];
      corners[k].v = t.v[k];
    }
    AddViewTriangle(scratch.batch, scratch.styles[t.material], corners[0], corners[1], corners[2]);
  }
  FlushTriangles(scratch.batch);
}

void DrawEdges(const ModelMesh& mesh, Scratch& scratch) {
  SDL_Renderer* renderer = RendererForSetup();
  Uint8 r, g, b, a;
  SDL_BlendMode blend;
  SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
  SDL_GetRenderDrawBlendMode(renderer, &blend);
  for (const ModelEdge& edge : mesh.edges) {
    DrawViewSegment(scratch.lineStyles[edge.material], scratch.view[edge.from],
                    scratch.view[edge.to]);
  }
  SDL_SetRenderDrawColor(renderer, r, g, b, a);
  SDL_SetRenderDrawBlendMode(renderer, blend);
}

}  // namespace

ModelPoint PlaceModelPoint(const ModelPlacement& placement, const ModelPoint& point) {
  double world[3];
  Apply(MakePlacement(placement), point, world);
  return ModelPoint{static_cast<float>(world[0]), static_cast<float>(world[1]),
                    static_cast<float>(world[2])};
}

void DrawModelMesh(const ModelMesh& mesh, const ModelPlacement& placement) {
  if (RendererForSetup() == nullptr) return;
  static Scratch scratch;
  const Camera3D& camera = CurrentCamera();
  const Placement3x4 matrix = MakePlacement(placement);
  scratch.view.resize(mesh.positions.size());
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    double world[3];
    Apply(matrix, mesh.positions[i], world);
    scratch.view[i] =
        ViewPoint{world[0] - camera.eyeX, world[1] - camera.eyeY, world[2] - camera.eyeZ, 0, 0};
  }
  const bool inverted = CurrentDrawState().blendMode == DX_BLENDMODE_INVSRC;
  scratch.styles.clear();
  scratch.lineStyles.clear();
  for (const ModelMaterial& material : mesh.materials) {
    SDL_Texture* texture = nullptr;
    if (material.texture >= 0 && !placement.wireFrame) {
      texture = inverted ? InvertedImageTexture(material.texture) : ImageTexture(material.texture);
    }
    scratch.styles.push_back(StyleForDrawing(texture, material.red, material.green, material.blue,
                                             material.alpha, texture != nullptr));
    scratch.lineStyles.push_back(StyleForDrawing(nullptr, material.red, material.green,
                                                 material.blue, material.alpha, false));
  }
  if (placement.wireFrame) {
    DrawEdges(mesh, scratch);
  } else {
    DrawSurfaces(mesh, placement, scratch);
  }
}

}  // namespace kit::detail
