/*
 * Turns the bytes of an X file into a ModelMesh. ReadXModel checks size and magic, has assimp
 * parse the bytes into a scene, and ConvertScene copies materials and then meshes out of it. All
 * meshes feed one vertex list through a shared weld map, so corners at the same place share an
 * index even across meshes. Failure at any step gives nothing rather than a partial mesh.
 */
#include "kit/draw3d/model_x.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <array>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace kit::detail {
namespace {

constexpr size_t MaxFileBytes = 64u << 20;

// Where the file gives no diffuse colour or texture, the defaults of ModelMaterial stay. Colours
// are clamped to 0..1, so 1.5 becomes 1 and -0.2 becomes 0.
ModelMaterial ConvertMaterial(const aiMaterial& source) {
  ModelMaterial material;
  aiColor4D diffuse(1, 1, 1, 1);
  if (aiGetMaterialColor(&source, AI_MATKEY_COLOR_DIFFUSE, &diffuse) == AI_SUCCESS) {
    auto unit = [](float value) { return value < 0 ? 0.0f : value > 1 ? 1.0f : value; };
    material.red = unit(diffuse.r);
    material.green = unit(diffuse.g);
    material.blue = unit(diffuse.b);
    material.alpha = unit(diffuse.a);
  }
  aiString texture;
  if (source.GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS) {
    material.texturePath = texture.C_Str();
  }
  return material;
}

bool AddMesh(const aiMesh& source, unsigned materialCount, ModelMesh& mesh,
             std::map<std::array<float, 3>, int>& welded) {
  if (source.mMaterialIndex >= materialCount || source.mVertices == nullptr) return false;
  std::vector<int> positionOf(source.mNumVertices);
  for (unsigned i = 0; i < source.mNumVertices; ++i) {
    const aiVector3D& p = source.mVertices[i];
    // A NaN would also break the ordering that the map's keys rely on.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    const std::array<float, 3> key{p.x, p.y, p.z};
    // With 5 positions so far, a new point gets index 5; a point seen before keeps its old index
    // and adds nothing.
    auto [where, added] = welded.try_emplace(key, static_cast<int>(mesh.positions.size()));
    if (added) mesh.positions.push_back(ModelPoint{p.x, p.y, p.z});
    positionOf[i] = where->second;
  }
  const aiVector3D* uvs = source.mTextureCoords[0];
  std::vector<int> corners;
  std::vector<float> u;
  std::vector<float> v;
  for (unsigned f = 0; f < source.mNumFaces; ++f) {
    const aiFace& face = source.mFaces[f];
    // Points and lines enclose no area, so they are skipped without failing the model.
    if (face.mNumIndices < 3) continue;
    corners.clear();
    u.clear();
    v.clear();
    for (unsigned k = 0; k < face.mNumIndices; ++k) {
      const unsigned index = face.mIndices[k];
      // Checked before positionOf and uvs are read, which both hold mNumVertices entries.
      if (index >= source.mNumVertices) return false;
      corners.push_back(positionOf[index]);
      u.push_back(uvs ? uvs[index].x : 0.0f);
      v.push_back(uvs ? uvs[index].y : 0.0f);
    }
    AddModelPolygon(mesh, corners.data(), u.data(), v.data(), static_cast<int>(corners.size()),
                    static_cast<int>(source.mMaterialIndex));
  }
  return true;
}

std::optional<ModelMesh> ConvertScene(const aiScene& scene) {
  ModelMesh mesh;
  // Scene order is kept because the meshes refer to materials by index.
  for (unsigned i = 0; i < scene.mNumMaterials; ++i) {
    mesh.materials.push_back(ConvertMaterial(*scene.mMaterials[i]));
  }
  std::map<std::array<float, 3>, int> welded;
  for (unsigned i = 0; i < scene.mNumMeshes; ++i) {
    if (!AddMesh(*scene.mMeshes[i], scene.mNumMaterials, mesh, welded)) return std::nullopt;
  }
  if (mesh.triangles.empty()) return std::nullopt;
  FinishModelMesh(mesh);
  return mesh;
}

}  // namespace

std::optional<ModelMesh> ReadXModel(const std::string& path) {
  std::string contents;
  if (!ReadWholeFile(path, MaxFileBytes, contents)) return std::nullopt;
  if (contents.size() < 16 || std::memcmp(contents.data(), "xof ", 4) != 0) return std::nullopt;
  try {
    // The importer owns the scene, so ConvertScene must finish copying before it goes out of
    // scope.
    Assimp::Importer importer;
    // assimp turns X files right-handed and flips v; these steps turn both back,
    // and bake the frame transforms into the vertices.
    const unsigned steps = aiProcess_PreTransformVertices | aiProcess_MakeLeftHanded |
                           aiProcess_FlipUVs | aiProcess_ValidateDataStructure;
    // Memory has no file name, so "x" tells assimp which format to expect.
    const aiScene* scene =
        importer.ReadFileFromMemory(contents.data(), contents.size(), steps, "x");
    if (scene == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0) return std::nullopt;
    return ConvertScene(*scene);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace kit::detail
