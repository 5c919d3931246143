// Our own reader of Metasequoia MQO text models.
#pragma once

#include <optional>
#include <string_view>

#include "kit/draw3d/model_data.h"

namespace kit::detail {

// The mesh of an MQO document (Format Text, Ver 1.x), or nothing when the text
// is not one, is cut short, or refers to vertices or materials it lacks.
// Material colours come from col(), textures from tex(); each object's vertices
// are multiplied by its scale; hidden objects (visible 0) are left out.
std::optional<ModelMesh> ParseMqoText(std::string_view text);

}  // namespace kit::detail
