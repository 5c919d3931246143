// The loaded form of a model, shared by the loaders, the handle table and the
// renderer. Nothing outside kit/ includes this.
#pragma once

#include <string>
#include <vector>

namespace kit::detail {

struct ModelPoint {
  float x = 0;
  float y = 0;
  float z = 0;
};

struct ModelMaterial {
  float red = 1;
  float green = 1;
  float blue = 1;
  float alpha = 1;
  std::string texturePath;  // as written in the file, relative to the model's folder
  int texture = -1;         // image handle once the texture is loaded
};

// Corners index ModelMesh::positions; each corner has its own texture coordinate
// (0..1, v downward from the top of the image).
struct ModelTriangle {
  int corner[3] = {0, 0, 0};
  float u[3] = {0, 0, 0};
  float v[3] = {0, 0, 0};
  int material = 0;
};

struct ModelEdge {
  int from = 0;
  int to = 0;
  int material = 0;
};

struct ModelMesh {
  std::vector<ModelPoint> positions;
  std::vector<ModelMaterial> materials;  // never empty once built
  std::vector<ModelTriangle> triangles;
  std::vector<ModelEdge> edges;  // the outline of every face, each edge once
};

// Adds a convex polygon of count corners: a fan of triangles, and its outline.
void AddModelPolygon(ModelMesh& mesh, const int* corners, const float* u, const float* v, int count,
                     int material);
// After the last polygon: keeps each edge once, and gives a mesh without
// materials a white one.
void FinishModelMesh(ModelMesh& mesh);

// The folder of a file path with its trailing slash, or "" for a bare name.
std::string FolderOfPath(const std::string& path);
// The whole file, or false when it cannot be read or is larger than maxBytes.
bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string& contents);

}  // namespace kit::detail
