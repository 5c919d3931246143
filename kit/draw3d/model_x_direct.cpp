// A browser page has no processes to spare: the X model is read in place.
// The models are the game's own, packed into the page with it.
#include "kit/draw3d/model_x.h"

namespace kit::detail {

std::optional<ModelMesh> LoadXModel(const std::string& path) { return ReadXModel(path); }

}  // namespace kit::detail
