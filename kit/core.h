// What the kit's window, image, drawing and text files share with each other.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "kit/internal.h"
#include "kit/kit.h"
#include "kit/kit_control.h"

namespace kit::detail {

// ---- The back buffer and the window (window.cpp, present.cpp) ----------

// The 640 x 480 ARGB8888 surface everything is drawn into. Null before start-up.
SDL_Surface* BackBuffer();
// Null when running headless.
SDL_Window* Window();

// Creates the window and whatever presenting needs; false when no window can be made.
bool OpenPresentation(const char* title, bool windowed);
void ClosePresentation();
void SetPresentationTitle(const char* title);
// Shows the back buffer in the window (nothing when headless).
void PresentBackBuffer();

// ---- Input (input_routing.cpp) ------------------------------------------

// The source installed by kit::SetInputSource, or the devices.
kit::InputSource& ActiveInputSource();

// ---- Frame pacing (frame_pacing.cpp) -----------------------------------

// Waits for the next 1/60 s deadline (at once when pacing is off).
void WaitForNextFrame();
void RestartFrameClock();
bool FramePacingOn();

// ---- Images (images.cpp) -----------------------------------------------

// A pixel of an image that is mostly transparent, with its place in the image.
struct SparsePixel {
  uint16_t x;
  uint16_t y;
  uint32_t argb;
};

enum class Sparseness { Unknown, Sparse, Dense };

struct Image {
  int handle = -1;
  SDL_Texture* texture = nullptr;
  // Made on first use: the colours inverted, and the alpha forced opaque.
  SDL_Texture* inverted = nullptr;
  SDL_Texture* opaque = nullptr;
  int width = 0;
  int height = 0;
  // An off-screen image from MakeScreen, drawable into.
  bool isScreen = false;
  bool hasAlpha = true;
  // A screen's pixels may have changed since the copies above were made.
  bool changed = false;
  // Whether the image is a few opaque pixels on full transparency, and which.
  Sparseness sparseness = Sparseness::Unknown;
  std::vector<SparsePixel> sparsePixels;
};

Image* FindImage(int handle);
void ReleaseAllImages();
// The draw screen selected by SetDrawScreen: DX_SCREEN_BACK or an image handle.
int CurrentDrawScreen();
void SetCurrentDrawScreen(int screen);
// The pixels of a texture as an ARGB8888 surface (the caller frees it), or null.
SDL_Surface* ReadTexturePixels(SDL_Texture* texture, int width, int height);
// The texture to draw for an image under the current blend mode and transparency flag.
SDL_Texture* TextureToDraw(Image& image, bool useTransparency);
// Drops what was derived from a screen's pixels when they may have changed.
void ForgetCopiesIfChanged(Image& image);

// ---- Sparse images (sparse_images.cpp) -----------------------------------

// Draws an image unscaled at (x, y) into the back buffer by its opaque pixels
// alone, when it is a few opaque pixels on transparency and the draw state
// allows; false when the ordinary path must draw it. Same pixels either way.
bool DrawSparseImage(Image& image, int x, int y, bool useTransparency);
// For tests comparing both paths.
void UseSparseDrawing(bool use);

// ---- Drawing (draw_state.cpp) --------------------------------------------

// Colour of a primitive or text under the current blend mode and brightness.
struct PrimitiveColour {
  Uint8 r, g, b, a;
  SDL_BlendMode blend;
};
PrimitiveColour ColourToDraw(unsigned int colour);
void ResetDrawState();

// ---- Text (text.cpp) ------------------------------------------------------

void OpenFont();
void CloseFont();

// ---- Chance (random.cpp) -----------------------------------------------

// Seeds from the clock unless SRand has already set a seed.
void SeedRandomFromClockUnlessSet();

}  // namespace kit::detail
