// DirectX X models as the game loads them: assimp in a guarded child process,
// then our conversion. Whatever the file, the loader refuses it or returns a
// consistent mesh, and the game process survives. The loader takes a path, so
// each input goes through a file.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_targets.h"
#include "fuzz/fuzz_workdir.h"
#include "fuzz/mesh_check.h"
#include "kit/model_x.h"

namespace fuzz {

bool XModelHolds(const uint8_t* data, size_t size) {
  fuzz::WriteInputFile("player.x", data, size);
  const auto mesh = kit::detail::LoadXModel("player.x");
  return !mesh || MeshConsistent(*mesh);
}

}  // namespace fuzz

#ifndef FERROW_FUZZ_REPLAY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterPrivateDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::XModelHolds(data, size)) std::abort();
  return 0;
}
#endif
