// key.ini as a player might leave it: whatever the bytes, the bindings that
// come out are ones the control sampling can use.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "controls/control_state.h"
#include "controls/key_config.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/fuzz_workdir.h"

namespace fuzz {

bool KeyConfigHolds(const uint8_t* data, size_t size) {
  fuzz::WriteInputFile("key.ini", data, size);
  ControlState controls{};
  LoadKeyConfig(controls);
  const int32_t buttons[] = {controls.attackUp, controls.attackDown, controls.attackLeft,
                             controls.attackRight, controls.pauseButton};
  for (int32_t button : buttons) {
    if (button < 1 || button > 32) return false;
  }
  for (int32_t axis : {controls.attackAxisX, controls.attackAxisY}) {
    if (axis < PadAxisZ || axis > PadAxisRz) return false;
  }
  return true;
}

}  // namespace fuzz

#ifndef FERROW_FUZZ_REPLAY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterPrivateDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::KeyConfigHolds(data, size)) std::abort();
  return 0;
}
#endif
