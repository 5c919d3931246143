// What the renderer relies on in a loaded mesh, whatever file it came from.
#pragma once

#include "kit/draw3d/model_data.h"

namespace fuzz {

inline bool MeshConsistent(const kit::detail::ModelMesh& mesh) {
  const int positions = static_cast<int>(mesh.positions.size());
  const int materials = static_cast<int>(mesh.materials.size());
  if (materials == 0) return false;
  for (const auto& triangle : mesh.triangles) {
    for (int corner : triangle.corner) {
      if (corner < 0 || corner >= positions) return false;
    }
    if (triangle.material < 0 || triangle.material >= materials) return false;
  }
  for (const auto& edge : mesh.edges) {
    if (edge.from < 0 || edge.from >= positions || edge.to < 0 || edge.to >= positions)
      return false;
    if (edge.material < 0 || edge.material >= materials) return false;
  }
  return true;
}

}  // namespace fuzz
