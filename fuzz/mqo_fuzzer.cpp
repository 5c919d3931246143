// Metasequoia MQO text through our own reader: refused or consistent, never
// a crash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_targets.h"
#include "fuzz/mesh_check.h"
#include "kit/draw3d/model_mqo.h"

namespace fuzz {

bool MqoModelHolds(const uint8_t* data, size_t size) {
  const auto mesh =
      kit::detail::ParseMqoText(std::string_view(reinterpret_cast<const char*>(data), size));
  return !mesh || MeshConsistent(*mesh);
}

}  // namespace fuzz

#ifndef FERROW_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::MqoModelHolds(data, size)) std::abort();
  return 0;
}
#endif
