// Temporary weak stand-ins for the kit's sound and input-device parts,
// so that everything links before those parts exist. Each real definition
// replaces its stand-in; this file goes once all of them are there.
#include "kit/core.h"

#define KIT_STAND_IN __attribute__((weak))

namespace {

struct NoDevices final : kit::InputSource {
  bool quit = false;
  int ReadJoypad(DINPUT_JOYSTATE& state) override {
    state = kit::EmptyJoypadState();
    return -1;
  }
  void ReadKeys(char keys[256]) override {
    for (int i = 0; i < 256; ++i) keys[i] = 0;
  }
  int ReadAnyKey(int) override { return 0; }
  bool ReadCloseRequested() override { return quit; }
};

NoDevices noDevices;

}  // namespace

namespace kit {
KIT_STAND_IN InputSource& DeviceInput() { return noDevices; }
}  // namespace kit

namespace kit::detail {
KIT_STAND_IN void StartSound(bool) {}
KIT_STAND_IN void StopSound() {}
KIT_STAND_IN void StartInput() { noDevices.quit = false; }
KIT_STAND_IN void StopInput() {}
KIT_STAND_IN void HandleInputEvent(const SDL_Event& event) {
  if (event.type == SDL_QUIT ||
      (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
    noDevices.quit = true;
  }
}
}  // namespace kit::detail

KIT_STAND_IN int LoadSoundMem(const char*, int, int) { return -1; }
KIT_STAND_IN int ChangeVolumeSoundMem(int, int) { return -1; }
KIT_STAND_IN int PlaySoundMem(int, int, int) { return -1; }
