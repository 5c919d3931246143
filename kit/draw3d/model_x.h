// DirectX X models (text, binary or compressed) read through assimp.
#pragma once

#include <optional>
#include <string>

#include "kit/draw3d/model_data.h"

namespace kit::detail {

// The mesh of an X file with the coordinates as the file writes them (x right,
// y up, z away from the viewer) and texture v downward from the top of the
// image, or nothing when the file cannot be read.
std::optional<ModelMesh> ReadXModel(const std::string& path);

// ReadXModel run in a child process with bounded time and memory: assimp is
// not hardened against damaged files (huge counts, off-by-one indices), and a
// bad model must not take the game down with it.
std::optional<ModelMesh> LoadXModel(const std::string& path);

}  // namespace kit::detail
