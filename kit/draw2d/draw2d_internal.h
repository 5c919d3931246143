// What the 2-D part offers the rest of the kit and shares among its own files:
// the back buffer and the renderer that draws into it, image handles, the draw
// state, and its start-up and shutdown. Nothing outside kit/ includes this.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "kit/kit.h"

namespace kit::detail {

// ---- Start-up and shutdown (back_buffer.cpp) ------------------------------

// Makes the back buffer and its renderer, the draw state and the font; false
// (with nothing left made) when the back buffer cannot be made.
bool StartDrawing2d();
// Releases every image, the font and the back buffer.
void StopDrawing2d();

// ---- The back buffer (back_buffer.cpp) -------------------------------------

// The 640 x 480 ARGB8888 surface everything is drawn into. Null before start-up.
// Whoever writes its pixels directly says where with MarkBackBufferRowDrawn,
// so that the next clear replaces them.
SDL_Surface* BackBuffer();
void MarkBackBufferRowDrawn(int y, int from, int to);  // pixels [from, to) of row y
// The renderer that draws into the current drawing target (back buffer or an
// off-screen image). Null before DxLib_Init and after DxLib_End. Drawing
// through it counts as drawing all over the back buffer; RendererWithin says
// the drawing stays inside area, and RendererForSetup is for anything but
// drawing (textures, targets, reading, flushing).
SDL_Renderer* Renderer();
SDL_Renderer* RendererWithin(const SDL_Rect& area);
SDL_Renderer* RendererForSetup();
// Sets every pixel of the back buffer, after what the renderer still holds;
// false before start-up.
bool FillBackBuffer(Uint32 argb);
// Called when the back buffer has been presented: it becomes the kept frame
// (returned), and the back buffer keeps showing the same pixels to whatever
// reads or draws next. Null before start-up.
SDL_Surface* KeepPresentedFrame();
// The last frame handed over by KeepPresentedFrame (black before the first).
SDL_Surface* KeptFrame();
// Per row, the 16-pixel pieces (as in drawn_pieces.h) where the back buffer
// may differ from the kept frame; false when that is not known, and any
// pixel may differ.
bool PiecesChangedSinceKeptFrame(std::vector<uint64_t>& rows);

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
  // For the kit's blitter, found on first use: where a loaded picture is not
  // clear (per row the first column with any alpha and the one past the
  // last, equal for a clear row, and the box around them all), and its pixels
  // prepared for the few blends, brightnesses and transparencies it was drawn
  // with last, the latest first.
  std::vector<std::pair<int, int>> visibleColumns;
  SDL_Rect visibleBox{};
  struct PreparedCopy {
    uint64_t rule = 0;
    std::vector<uint32_t> pixels;
  };
  std::vector<PreparedCopy> prepared;
};

Image* FindImage(int handle);
void ReleaseAllImages();
// The draw screen selected by SetDrawScreen: DX_SCREEN_BACK or an image handle.
int CurrentDrawScreen();
void SetCurrentDrawScreen(int screen);
// Points the renderer at the back buffer or at an off-screen image; -1 for a
// handle that is no screen. The 2-D half of SetDrawScreen.
int SelectDrawScreen(int screen);
// The pixels of a texture as an ARGB8888 surface (the caller frees it), or null.
SDL_Surface* ReadTexturePixels(SDL_Texture* texture, int width, int height);
// The texture to draw for an image under the current blend mode and transparency flag.
SDL_Texture* TextureToDraw(Image& image, bool useTransparency);
// Drops what was derived from a screen's pixels when they may have changed.
void ForgetCopiesIfChanged(Image& image);
// Whether LoadGraph turns a picture decoded as RGBA bytes into ARGB8888 where
// it lies (the default) rather than through SDL's conversion; for tests
// comparing both.
void ConvertLoadedPicturesInPlace(bool inPlace);
// The texture of an image handle, or null for an invalid handle.
SDL_Texture* ImageTexture(int handle);
// The image with its colours inverted (alpha kept), made once on first use.
SDL_Texture* InvertedImageTexture(int handle);

// ---- Sparse images (sparse_images.cpp) -----------------------------------

// Draws an image unscaled at (x, y) into the back buffer by its opaque pixels
// alone, when it is a few opaque pixels on transparency and the draw state
// allows; false when the ordinary path must draw it. Same pixels either way.
bool DrawSparseImage(Image& image, int x, int y, bool useTransparency);
// For tests comparing both paths.
void UseSparseDrawing(bool use);

// ---- Sprites (sprite_blit.cpp) ------------------------------------------

struct PrimitiveColour;

// Draws a loaded image into the back buffer over the place (scaled to it),
// turned by angle radians about its centre and mirrored as flip says, under
// the current draw state; false when SDL's renderer must draw it (a screen
// image, or a drawing target other than the back buffer).
bool BlitSprite(Image& image, const SDL_Rect& place, double angle, SDL_RendererFlip flip,
                bool useTransparency);
// For tests comparing the vector loops with the plain ones; on by default
// where the processor has them.
void UseVectorBlending(bool use);

// A run of pixels on one row of a small picture: [from, to) on row y.
struct PixelSpan {
  int16_t y;
  int16_t from;
  int16_t to;
};
// Draws the spans, placed at (x, y), into the back buffer in one colour, as
// SDL's renderer draws an opaque white picture under that colour and alpha
// modulation and blend mode (none taken as blended); false when SDL's renderer
// must draw it (a drawing target other than the back buffer).
bool FillSpans(const std::vector<PixelSpan>& spans, int x, int y, const PrimitiveColour& colour);

// ---- The draw state (draw_state.cpp) ---------------------------------------

// The blend mode and parameter of SetDrawBlendMode, and the brightness of SetDrawBright.
struct DrawState {
  int blendMode = DX_BLENDMODE_NOBLEND;
  int blendParam = 0;
  int brightRed = 255;
  int brightGreen = 255;
  int brightBlue = 255;
};
const DrawState& CurrentDrawState();
void ResetDrawState();

// Prepares a texture for one drawing call under the current draw state.
void ApplyDrawState(SDL_Texture* texture, bool useTransparency);

// Colour of a primitive or text under the current blend mode and brightness.
struct PrimitiveColour {
  Uint8 r, g, b, a;
  SDL_BlendMode blend;
};
PrimitiveColour ColourToDraw(unsigned int colour);

// ---- Text (text.cpp) ------------------------------------------------------

void OpenFont();
void CloseFont();

}  // namespace kit::detail
