// Image handles: loaded pictures, cut sheets and off-screen screens.
#include <SDL2/SDL_image.h>

#include <any>
#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "kit/core/core_internal.h"
#include "kit/draw2d/draw2d_internal.h"
#include "kit/preload_internal.h"

namespace {

// Keeps the table of images that integer handles stand for, and makes, finds and frees their
// textures. A loaded file becomes an ARGB8888 surface, is copied whole or cell by cell into
// textures and is entered in the table; a screen enters it as an empty render target. Drawing code
// asks for a texture by image or handle and may get an inverted or opaque copy, made on first need
// by reading the pixels back. The current draw screen is shared state: it decides when a screen's
// copies are out of date, and it falls back to the back buffer when its image goes.
std::map<int, kit::detail::Image> images;
// Atomic because DecodePixels reads it, and that also runs on the loading thread.
std::atomic<bool> swapInPlace = true;
// Handles count up from 1 and are not given out again, even after ReleaseAllImages, so an old
// handle finds nothing instead of a newer image. This also keeps -1 free to mean failure.
int nextHandle = 1;
int drawScreen = DX_SCREEN_BACK;

// Nulls the caller's pointer too: a null copy means "not made yet" to the code that builds copies,
// and a second call does nothing.
void DestroyTexture(SDL_Texture*& texture) {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  texture = nullptr;
}

void ReleaseImage(kit::detail::Image& image) {
  DestroyTexture(image.texture);
  DestroyTexture(image.inverted);
  DestroyTexture(image.opaque);
}

// Streaming, so that the kit's own blitter can read the pixels in place.
SDL_Texture* StaticTextureFrom(SDL_Surface* pixels) {
  SDL_Texture* texture =
      SDL_CreateTexture(kit::detail::RendererForSetup(), SDL_PIXELFORMAT_ARGB8888,
                        SDL_TEXTUREACCESS_STREAMING, pixels->w, pixels->h);
  if (texture == nullptr) return nullptr;
  // SDL copies the pixels here, so the caller may free its surface afterwards. Nothing is
  // converted, so the surface must already be ARGB8888.
  SDL_UpdateTexture(texture, nullptr, pixels->pixels, pixels->pitch);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  return texture;
}

// The table's entry takes over the textures. It also needs its own handle, by which
// ForgetCopiesIfChanged tells whether it is the draw screen.
int AddImage(const kit::detail::Image& image) {
  const int handle = nextHandle++;
  images[handle] = image;
  images[handle].handle = handle;
  return handle;
}

// A decoded picture, freed with its last owner.
using SurfaceOwner = std::shared_ptr<SDL_Surface>;

// A picture decoded as RGBA bytes (most PNGs) turned into ARGB8888 where it
// lies, by swapping red and blue, which is all a conversion would do to it but
// for the second copy of the pixels that it makes.
SurfaceOwner SwapToArgb(SDL_Surface* loaded) {
  // This surface only borrows the pixels of loaded, so loaded has to outlive it.
  SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormatFrom(loaded->pixels, loaded->w, loaded->h, 32,
                                                         loaded->pitch, SDL_PIXELFORMAT_ARGB8888);
  if (argb == nullptr) {
    SDL_FreeSurface(loaded);
    return nullptr;
  }
  for (int y = 0; y < loaded->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(loaded->pixels) + y * loaded->pitch);
    for (int x = 0; x < loaded->w; ++x) {
      const Uint32 abgr = row[x];
      // Alpha and green stay, red and blue change places: 0x44332211 keeps 0x44002200, gains
      // 0x00110000 and 0x00000033, and becomes 0x44112233.
      row[x] = (abgr & 0xFF00FF00u) | ((abgr & 0xFFu) << 16u) | ((abgr >> 16u) & 0xFFu);
    }
  }
  // The decoded surface keeps owning the pixels that argb shows.
  return SurfaceOwner(argb, [loaded](SDL_Surface* shown) {
    SDL_FreeSurface(shown);
    SDL_FreeSurface(loaded);
  });
}

SurfaceOwner DecodePixels(const std::string& portablePath) {
  SDL_Surface* loaded = IMG_Load(portablePath.c_str());
  if (loaded == nullptr) return nullptr;
  // The swap writes to the pixels directly, so a surface that needs locking is left to SDL's
  // conversion. So is one with a colour key, which the swapped surface would not carry over.
  if (swapInPlace && loaded->format->format == SDL_PIXELFORMAT_ABGR8888 && !SDL_MUSTLOCK(loaded) &&
      !SDL_HasColorKey(loaded)) {
    return SwapToArgb(loaded);
  }
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (converted == nullptr) return nullptr;
  return SurfaceOwner(converted, SDL_FreeSurface);
}

// The picture of a file as ARGB8888, or null when it is missing or undecodable:
// as the loading thread decoded it ahead, or decoded here and now.
SurfaceOwner LoadPixels(const char* path) {
  if (path == nullptr) return nullptr;
  const std::string portable = kit::detail::PortablePath(path);
  const std::any ahead = kit::detail::TakePreloaded(portable);
  if (kit::detail::RendererForSetup() == nullptr) return nullptr;
  // The cast gives null when nothing was decoded ahead, and the file is then decoded here. A null
  // picture held in the any is returned as it is, without a second attempt.
  if (const auto* pixels = std::any_cast<SurfaceOwner>(&ahead)) return *pixels;
  return DecodePixels(portable);
}

// Makes an image of the whole picture, or of one part copied to a surface of its own first.
// Returns -1 on failure; pixels stays the caller's.
int AddLoadedImage(SDL_Surface* pixels, const SDL_Rect* part) {
  SDL_Surface* cell = pixels;
  if (part != nullptr) {
    cell = SDL_CreateRGBSurfaceWithFormat(0, part->w, part->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (cell == nullptr) return -1;
    // Copies alpha and colour unchanged. Blending onto the clear cell would darken partly
    // transparent pixels: white at alpha 128 would arrive as a grey of about 128.
    SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
    SDL_Rect source = *part;
    SDL_BlitSurface(pixels, &source, cell, nullptr);
  }
  kit::detail::Image image;
  image.texture = StaticTextureFrom(cell);
  image.width = cell->w;
  image.height = cell->h;
  if (cell != pixels) SDL_FreeSurface(cell);
  if (image.texture == nullptr) return -1;
  return AddImage(image);
}

using PixelTransform = Uint32 (*)(Uint32 pixel);

// Alpha is kept: 0x80102030 becomes 0x80EFDFCF.
Uint32 InvertColours(Uint32 pixel) { return (pixel & 0xFF000000u) | (~pixel & 0x00FFFFFFu); }
Uint32 MakeOpaque(Uint32 pixel) { return pixel | 0xFF000000u; }

// Returns a new texture that the caller owns, or null on failure; the caller's slot then stays
// null, so the next request tries again.
SDL_Texture* TransformedCopy(const kit::detail::Image& image, PixelTransform transform) {
  SDL_Surface* pixels = kit::detail::ReadTexturePixels(image.texture, image.width, image.height);
  if (pixels == nullptr) return nullptr;
  for (int y = 0; y < pixels->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) + y * pixels->pitch);
    for (int x = 0; x < pixels->w; ++x) row[x] = transform(row[x]);
  }
  SDL_Texture* copy = StaticTextureFrom(pixels);
  SDL_FreeSurface(pixels);
  return copy;
}

}  // namespace

namespace kit::detail {

// The PNG decoder made ready once here, not first by the loading thread's
// IMG_Load, which would do it unguarded against the kit's own start-up.
void PrepareImageDecoding() { IMG_Init(IMG_INIT_PNG); }

// The any holds exactly a SurfaceOwner, the type LoadPixels casts back to; changing one without
// the other would make every picture decode twice.
std::any DecodeImageAhead(const std::string& portablePath) { return DecodePixels(portablePath); }

void ConvertLoadedPicturesInPlace(bool inPlace) { swapInPlace = inPlace; }

// The pointer stays good while other images are added or deleted, since map entries do not move,
// but not past the deletion of its own handle.
Image* FindImage(int handle) {
  const auto found = images.find(handle);
  return found == images.end() ? nullptr : &found->second;
}

void ReleaseAllImages() {
  for (auto& [handle, image] : images) ReleaseImage(image);
  images.clear();
  drawScreen = DX_SCREEN_BACK;
}

int CurrentDrawScreen() { return drawScreen; }

// Records the choice without touching SDL's render target. The screen is marked changed at once,
// because whatever is drawn from now on outdates its copies.
void SetCurrentDrawScreen(int screen) {
  drawScreen = screen;
  if (Image* image = FindImage(screen)) image->changed = true;
}

// Copies of a screen follow its pixels: made again after it has been drawn into.
void ForgetCopiesIfChanged(Image& image) {
  if (!image.isScreen) return;
  const bool isTarget = drawScreen == image.handle;
  if (!image.changed && !isTarget) return;
  DestroyTexture(image.inverted);
  DestroyTexture(image.opaque);
  image.sparseness = Sparseness::Unknown;
  image.sparsePixels.clear();
  // While the screen is still the target it stays marked, so each use makes its copies anew. The
  // first use after drawing has moved elsewhere drops them once more and clears the mark; later
  // uses keep them.
  image.changed = isTarget;
}

// Returns a new surface that the caller must free, or null on failure. SDL reads back only from
// the current render target, so the target is switched for the read and then put back.
SDL_Surface* ReadTexturePixels(SDL_Texture* texture, int width, int height) {
  SDL_Renderer* renderer = RendererForSetup();
  SDL_Surface* pixels =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (pixels == nullptr) return nullptr;
  int access = 0;
  SDL_QueryTexture(texture, nullptr, &access, nullptr, nullptr);
  if (access == SDL_TEXTUREACCESS_TARGET) {
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, texture);
    const int read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                          pixels->pixels, pixels->pitch);
    SDL_SetRenderTarget(renderer, previous);
    if (read != 0) {
      SDL_FreeSurface(pixels);
      return nullptr;
    }
    return pixels;
  }
  // A static texture: draw it unblended into a scratch target and read that.
  SDL_Texture* scratch = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_TARGET, width, height);
  if (scratch == nullptr) {
    SDL_FreeSurface(pixels);
    return nullptr;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, scratch);
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureBlendMode(texture, &blend);
  SDL_GetTextureColorMod(texture, &r, &g, &b);
  SDL_GetTextureAlphaMod(texture, &a);
  // The scratch target must receive the raw pixels, so blending and both modulations are turned
  // off for this one copy, then restored for later drawings with the texture.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_SetTextureBlendMode(texture, blend);
  SDL_SetTextureColorMod(texture, r, g, b);
  SDL_SetTextureAlphaMod(texture, a);
  const int read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->pixels,
                                        pixels->pitch);
  SDL_SetRenderTarget(renderer, previous);
  SDL_DestroyTexture(scratch);
  if (read != 0) {
    SDL_FreeSurface(pixels);
    return nullptr;
  }
  return pixels;
}

// The inverted copy wins whatever the transparency flag says. The texture still belongs to the
// image, and is null when a copy could not be made.
SDL_Texture* TextureToDraw(Image& image, bool useTransparency) {
  const bool inverted = CurrentDrawState().blendMode == DX_BLENDMODE_INVSRC;
  if (inverted) return InvertedImageTexture(image.handle);
  // Without the transparency flag an image with alpha is drawn as if it had none;
  // with no blending that is the plain copy of its pixels.
  if (useTransparency || !image.hasAlpha || CurrentDrawState().blendMode == DX_BLENDMODE_NOBLEND) {
    return image.texture;
  }
  ForgetCopiesIfChanged(image);
  if (image.opaque == nullptr) image.opaque = TransformedCopy(image, MakeOpaque);
  return image.opaque;
}

SDL_Texture* ImageTexture(int handle) {
  Image* image = FindImage(handle);
  return image == nullptr ? nullptr : image->texture;
}

SDL_Texture* InvertedImageTexture(int handle) {
  Image* image = FindImage(handle);
  if (image == nullptr) return nullptr;
  ForgetCopiesIfChanged(*image);
  if (image->inverted == nullptr) image->inverted = TransformedCopy(*image, InvertColours);
  return image->inverted;
}

}  // namespace kit::detail

int MakeScreen(int width, int height, int useAlpha) {
  SDL_Renderer* renderer = kit::detail::RendererForSetup();
  if (renderer == nullptr || width <= 0 || height <= 0) return -1;
  kit::detail::Image image;
  image.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    width, height);
  if (image.texture == nullptr) return -1;
  SDL_SetTextureScaleMode(image.texture, SDL_ScaleModeNearest);
  image.width = width;
  image.height = height;
  image.isScreen = true;
  image.hasAlpha = useAlpha != FALSE;
  // SDL makes the texture transparent black, which is what a screen with
  // alpha starts as; only an opaque one is filled again.
  if (!image.hasAlpha) {
    // The clear needs the new texture as target; the previous one is restored so that drawing
    // under way goes on where it was.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, image.texture);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_SetRenderTarget(renderer, previous);
  }
  return AddImage(image);
}

int LoadGraph(const char* path, int) {
  const SurfaceOwner pixels = LoadPixels(path);
  if (pixels == nullptr) return -1;
  return AddLoadedImage(pixels.get(), nullptr);
}

// Cuts the sheet row by row from the top left, all or nothing: 0 with every handle set, or -1.
int LoadDivGraph(const char* path, int allNum, int xNum, int yNum, int xSize, int ySize,
                 int* handles, int) {
  if (handles == nullptr || allNum <= 0) return -1;
  // Set before the remaining checks, so that a failure from here on leaves no stale handles with
  // the caller.
  for (int i = 0; i < allNum; ++i) handles[i] = -1;
  if (xNum <= 0 || yNum <= 0 || xSize <= 0 || ySize <= 0 || allNum > xNum * yNum) return -1;
  const SurfaceOwner sheet = LoadPixels(path);
  if (sheet == nullptr) return -1;
  // A larger sheet is accepted; what lies right of or below the grid is ignored.
  if (sheet->w < xNum * xSize || sheet->h < yNum * ySize) return -1;
  bool complete = true;
  for (int i = 0; i < allNum && complete; ++i) {
    // With 4 columns of 32 x 48 cells, cell 6 is column 2 of row 1 and starts at (64, 48).
    const SDL_Rect cell{(i % xNum) * xSize, (i / xNum) * ySize, xSize, ySize};
    handles[i] = AddLoadedImage(sheet.get(), &cell);
    complete = handles[i] != -1;
  }
  if (complete) return 0;
  for (int i = 0; i < allNum; ++i) {
    // Cells that were not made still hold -1, which is not in the table, so DeleteGraph just
    // returns.
    DeleteGraph(handles[i]);
    handles[i] = -1;
  }
  return -1;
}

int DeleteGraph(int handle) {
  const auto found = images.find(handle);
  if (found == images.end()) return -1;
  // Drawing is sent back to the back buffer before the texture that is its target is destroyed.
  if (drawScreen == handle) {
    SDL_SetRenderTarget(kit::detail::RendererForSetup(), nullptr);
    drawScreen = DX_SCREEN_BACK;
  }
  ReleaseImage(found->second);
  images.erase(found);
  return 0;
}

int GetGraphSize(int handle, int* width, int* height) {
  const kit::detail::Image* image = kit::detail::FindImage(handle);
  if (image == nullptr) return -1;
  if (width != nullptr) *width = image->width;
  if (height != nullptr) *height = image->height;
  return 0;
}
