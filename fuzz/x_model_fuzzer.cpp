// DirectX X models as the game loads them: assimp in a guarded child process,
// then our conversion. Whatever the file, the loader refuses it or returns a
// consistent mesh, and the game process survives. The loader takes a path, so
// each input goes through a file.
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_targets.h"
#include "fuzz/fuzz_workdir.h"
#include "fuzz/mesh_check.h"
#include "kit/draw3d/model_x.h"

namespace fuzz {

bool XModelHolds(const uint8_t* data, size_t size) {
  fuzz::WriteInputFile("player.x", data, size);
  const auto mesh = kit::detail::LoadXModel("player.x");
  return !mesh || MeshConsistent(*mesh);
}

}  // namespace fuzz

#ifndef FERROW_FUZZ_REPLAY
// The loader's child is a copy of the fuzzer: when assimp crashes there, the
// game's process survives, so that is no finding, and the child must not
// report it as one.
void ForgetFuzzerInChild() { __sanitizer_set_death_callback(nullptr); }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterPrivateDirectory();
  pthread_atfork(nullptr, nullptr, ForgetFuzzerInChild);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::XModelHolds(data, size)) std::abort();
  return 0;
}
#endif
