// What the kit's own files share with each other. Nothing outside kit/ includes this.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

#include "kit/kit.h"

namespace kit::detail {

// The renderer that draws into the current drawing target (back buffer or an
// off-screen image). Null before DxLib_Init and after DxLib_End.
SDL_Renderer* Renderer();

// The texture of an image handle, or null for an invalid handle.
SDL_Texture* ImageTexture(int handle);
// The image with its colours inverted (alpha kept), made once on first use.
SDL_Texture* InvertedImageTexture(int handle);

// The blend mode and parameter of SetDrawBlendMode, and the brightness of SetDrawBright.
struct DrawState {
  int blendMode = DX_BLENDMODE_NOBLEND;
  int blendParam = 0;
  int brightRed = 255;
  int brightGreen = 255;
  int brightBlue = 255;
};
const DrawState& CurrentDrawState();

// Prepares a texture for one drawing call under the current draw state.
void ApplyDrawState(SDL_Texture* texture, bool useTransparency);

// The game writes paths with a backslash between folder and file; this is
// the same path with forward slashes, as the platform wants it.
std::string PortablePath(const std::string& path);

// Owned by the 3-D part: the camera back to its default for a 640 x 480 target.
void ResetCamera();
// Owned by the 3-D part: releases every model (DxLib_End).
void ReleaseAllModels();
// Owned by the sound part: opens the sound device, or the silent output.
void StartSound(bool silent);
void StopSound();
// Owned by the input part: opens the pads and tracks their coming and going.
void StartInput();
void StopInput();
// Owned by the input part: gives each SDL event to the device input.
void HandleInputEvent(const SDL_Event& event);

}  // namespace kit::detail
