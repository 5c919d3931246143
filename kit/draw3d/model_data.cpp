/*
 * Turns polygons into the triangle and edge lists of a mesh, and holds two small file helpers.
 * AddModelPolygon is called once per face and may record a shared edge several times;
 * FinishModelMesh then removes the repeats, so it has to come last.
 */
#include "kit/draw3d/model_data.h"

#include <algorithm>
#include <fstream>

namespace kit::detail {

void AddModelPolygon(ModelMesh& mesh, const int* corners, const float* u, const float* v, int count,
                     int material) {
  // Five corners give the triangles 0 1 2, 0 2 3 and 0 3 4. Fewer than three give none.
  for (int i = 1; i + 1 < count; ++i) {
    ModelTriangle triangle;
    const int picks[3] = {0, i, i + 1};
    for (int k = 0; k < 3; ++k) {
      triangle.corner[k] = corners[picks[k]];
      triangle.u[k] = u[picks[k]];
      triangle.v[k] = v[picks[k]];
    }
    triangle.material = material;
    mesh.triangles.push_back(triangle);
  }
  for (int i = 0; i < count; ++i) {
    const int a = corners[i];
    const int b = corners[(i + 1) % count];
    // The smaller index goes first, so 7 to 3 and 3 to 7 become equal edges. An edge between
    // identical corners is dropped.
    if (a != b) mesh.edges.push_back(ModelEdge{std::min(a, b), std::max(a, b), material});
  }
}

void FinishModelMesh(ModelMesh& mesh) {
  auto sameEnds = [](const ModelEdge& a, const ModelEdge& b) {
    return a.from == b.from && a.to == b.to;
  };
  // Sorting puts equal edges side by side for unique. Being stable, it keeps the material of the
  // face added first.
  std::stable_sort(mesh.edges.begin(), mesh.edges.end(),
                   [](const ModelEdge& a, const ModelEdge& b) {
                     return a.from != b.from ? a.from < b.from : a.to < b.to;
                   });
  mesh.edges.erase(std::unique(mesh.edges.begin(), mesh.edges.end(), sameEnds), mesh.edges.end());
  if (mesh.materials.empty()) mesh.materials.push_back(ModelMaterial{});
}

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& contents) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  // A failed tellg gives -1, which is caught before the cast.
  if (size < 0 || static_cast<unsigned long long>(size) > maxBytes) return false;
  file.seekg(0, std::ios::beg);
  contents.assign(static_cast<size_t>(size), '\0');
  file.read(contents.data(), size);
  return static_cast<std::streamoff>(file.gcount()) == size;
}

}  // namespace kit::detail
