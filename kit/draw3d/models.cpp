// The model handle table and the MV1 operations.
#include <any>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/core/core_internal.h"
#include "kit/draw2d/draw2d_internal.h"
#include "kit/draw3d/draw3d_internal.h"
#include "kit/draw3d/model_mqo.h"
#include "kit/draw3d/model_x.h"
#include "kit/draw3d/render3d.h"
#include "kit/preload_internal.h"

namespace kit::detail {
namespace {

constexpr size_t MaxModelFileBytes = 64u << 20;

struct ModelSlot {
  std::shared_ptr<const ModelMesh> mesh;  // shared by a model and its duplicates
  ModelPlacement placement;
};

std::unordered_map<int, ModelSlot> models;
// Handles are never reused, so a deleted one stays invalid.
int nextHandle = 1;

// Deleter of the shared mesh: runs when the last model using it goes, so its textures live as long
// as any duplicate. Negative handles mean no texture.
void ReleaseMesh(ModelMesh* mesh) {
  for (const ModelMaterial& material : mesh->materials) {
    if (material.texture >= 0) DeleteGraph(material.texture);
  }
  delete mesh;
}

// The pointer is good until that model is erased; adding other models does not move it.
ModelSlot* FindModel(int handle) {
  const auto found = models.find(handle);
  return found == models.end() ? nullptr : &found->second;
}

bool IsFinite(const VECTOR& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A parsed model, or none when the file is missing or not a model.
using ParsedMesh = std::shared_ptr<std::optional<ModelMesh>>;

std::optional<ModelMesh> ReadMesh(const std::string& path) {
  std::string contents;
  if (!ReadWholeFile(path, MaxModelFileBytes, contents)) return std::nullopt;
  // A file shorter than four bytes simply compares unequal and goes to the MQO parser. LoadXModel
  // takes the path and reads the file again itself.
  if (contents.compare(0, 4, "xof ") == 0) return LoadXModel(path);
  return ParseMqoText(contents);
}

// As the loading thread parsed it ahead, or parsed here and now.
std::optional<ModelMesh> LoadMesh(const std::string& path) {
  const std::any ahead = TakePreloaded(path);
  // A preloaded failure is an empty optional and is returned as such, without a second read. The
  // move empties the shared object, so its mesh can be taken only once.
  if (const auto* parsed = std::any_cast<ParsedMesh>(&ahead)) return std::move(**parsed);
  return ReadMesh(path);
}

// The file of a material's texture, or "" for a material without one.
std::string TexturePath(const ModelMaterial& material, const std::string& folder) {
  // Must come first, since front() below needs a non-empty string.
  if (material.texturePath.empty()) return {};
  // Beside the model: not PortablePath, which in the browser would put a
  // relative name under the page's top folder rather than the model's.
  const std::string texture = WithForwardSlashes(material.texturePath);
  // Joined without a separator, so folder has to end in a slash: "models/" and "skin.bmp" give
  // "models/skin.bmp".
  return texture.front() == '/' ? texture : folder + texture;
}

void LoadTextures(ModelMesh& mesh, const std::string& folder) {
  for (ModelMaterial& material : mesh.materials) {
    const std::string path = TexturePath(material, folder);
    if (!path.empty()) material.texture = LoadGraph(path.c_str());
  }
}

// Each model starts with the default placement. Handles count up from 1, so 0 is never valid.
int AddModel(std::shared_ptr<const ModelMesh> mesh) {
  const int handle = nextHandle++;
  models[handle] = ModelSlot{std::move(mesh), ModelPlacement{}};
  return handle;
}

}  // namespace

// Parses the model and lists its texture files so that they can be loaded ahead as well; it
// creates no handle and no texture. The result must hold exactly the ParsedMesh type, or the
// any_cast in LoadMesh will not recognise it.
std::any DecodeModelAhead(const std::string& portablePath, std::vector<std::string>& texturePaths) {
  auto parsed = std::make_shared<std::optional<ModelMesh>>(ReadMesh(portablePath));
  if (*parsed) {
    for (const ModelMaterial& material : (*parsed)->materials) {
      const std::string path = TexturePath(material, FolderOfPath(portablePath));
      if (!path.empty()) texturePaths.push_back(path);
    }
  }
  return parsed;
}

void StartDrawing3d() { ResetCamera(); }

// Dropping the models also deletes their textures through ReleaseMesh, so images must still be
// usable at this point.
void StopDrawing3d() { models.clear(); }

}  // namespace kit::detail

using kit::detail::FindModel;
using kit::detail::IsFinite;
using kit::detail::ModelSlot;

// Textures are loaded before the mesh becomes const and shared. Their folder comes from the
// normalised path, the same one used to look for a preloaded parse.
int MV1LoadModel(const char* path) {
  if (path == nullptr || *path == '\0') return -1;
  const std::string normalised = kit::detail::PortablePath(path);
  std::optional<kit::detail::ModelMesh> mesh = kit::detail::LoadMesh(normalised);
  if (!mesh) return -1;
  kit::detail::LoadTextures(*mesh, kit::detail::FolderOfPath(normalised));
  std::shared_ptr<const kit::detail::ModelMesh> shared(new kit::detail::ModelMesh(std::move(*mesh)),
                                                       kit::detail::ReleaseMesh);
  return kit::detail::AddModel(std::move(shared));
}

// Shares the mesh and its textures but not the placement: the duplicate starts at the origin,
// unrotated, at scale 1.
int MV1DuplicateModel(int handle) {
  const ModelSlot* model = FindModel(handle);
  if (model == nullptr) return -1;
  return kit::detail::AddModel(model->mesh);
}

// Removes only this handle's hold on the mesh; duplicates go on drawing.
int MV1DeleteModel(int handle) { return kit::detail::models.erase(handle) == 1 ? 0 : -1; }

int MV1SetWireFrameDrawFlag(int handle, int flag) {
  ModelSlot* model = FindModel(handle);
  if (model == nullptr) return -1;
  model->placement.wireFrame = flag != 0;
  return 0;
}

int MV1SetUseZBuffer(int handle, int flag) {
  ModelSlot* model = FindModel(handle);
  if (model == nullptr) return -1;
  model->placement.useZBuffer = flag != 0;
  return 0;
}

// As with position and rotation, a value that is not finite is refused and the old one kept. Zero
// and negative scales are accepted.
int MV1SetScale(int handle, VECTOR scale) {
  ModelSlot* model = FindModel(handle);
  if (model == nullptr || !IsFinite(scale)) return -1;
  model->placement.scale = scale;
  return 0;
}

int MV1SetPosition(int handle, VECTOR position) {
  ModelSlot* model = FindModel(handle);
  if (model == nullptr || !IsFinite(position)) return -1;
  model->placement.position = position;
  return 0;
}

int MV1SetRotationXYZ(int handle, VECTOR rotation) {
  ModelSlot* model = FindModel(handle);
  if (model == nullptr || !IsFinite(rotation)) return -1;
  model->placement.rotation = rotation;
  return 0;
}

// The mesh is shared and const; only this handle's placement sets it apart from its duplicates.
int MV1DrawModel(int handle) {
  const ModelSlot* model = FindModel(handle);
  if (model == nullptr || kit::detail::RendererForSetup() == nullptr) return -1;
  kit::detail::DrawModelMesh(*model->mesh, model->placement);
  return 0;
}
