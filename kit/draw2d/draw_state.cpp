// The blend mode and brightness that later drawing calls use.
#include <algorithm>

#include "kit/draw2d/draw2d_internal.h"

namespace {

kit::detail::DrawState drawState;

int Clamp255(int value) { return std::clamp(value, 0, 255); }

// Rounds down: channel 128 at brightness 128 gives 16384 / 255 = 64. With both inputs in 0 to 255
// the result fits a byte.
Uint8 Scale(int channel, int bright) { return static_cast<Uint8>(channel * bright / 255); }

}  // namespace

namespace kit::detail {

const DrawState& CurrentDrawState() { return drawState; }

void ResetDrawState() { drawState = DrawState{}; }

// SDL keeps these settings on the texture from one draw to the next, so blend, alpha, colour and
// scale mode are all set on each call and nothing is left over from an earlier draw.
void ApplyDrawState(SDL_Texture* texture, bool useTransparency) {
  if (texture == nullptr) return;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  Uint8 alpha = 255;
  switch (drawState.blendMode) {
    case DX_BLENDMODE_ALPHA:
    // INVSRC blends just as ALPHA does here; the inverted colours have to be in the texture
    // already.
    case DX_BLENDMODE_INVSRC:
      alpha = static_cast<Uint8>(drawState.blendParam);
      break;
    case DX_BLENDMODE_ADD:
      blend = SDL_BLENDMODE_ADD;
      alpha = static_cast<Uint8>(drawState.blendParam);
      break;
    default:
      blend = useTransparency ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
      break;
  }
  SDL_SetTextureBlendMode(texture, blend);
  SDL_SetTextureAlphaMod(texture, alpha);
  SDL_SetTextureColorMod(texture, static_cast<Uint8>(drawState.brightRed),
                         static_cast<Uint8>(drawState.brightGreen),
                         static_cast<Uint8>(drawState.brightBlue));
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
}

PrimitiveColour ColourToDraw(unsigned int colour) {
  int r = static_cast<int>((colour >> 16u) & 0xFFu);
  int g = static_cast<int>((colour >> 8u) & 0xFFu);
  int b = static_cast<int>(colour & 0xFFu);
  // Inverting comes before brightness. Red 255 at brightness 128 becomes 0 and stays 0, while the
  // other order would give 127.
  if (drawState.blendMode == DX_BLENDMODE_INVSRC) {
    r = 255 - r;
    g = 255 - g;
    b = 255 - b;
  }
  PrimitiveColour result{Scale(r, drawState.brightRed), Scale(g, drawState.brightGreen),
                         Scale(b, drawState.brightBlue), 255, SDL_BLENDMODE_NONE};
  switch (drawState.blendMode) {
    case DX_BLENDMODE_ALPHA:
    case DX_BLENDMODE_INVSRC:
      result.blend = SDL_BLENDMODE_BLEND;
      result.a = static_cast<Uint8>(drawState.blendParam);
      break;
    case DX_BLENDMODE_ADD:
      result.blend = SDL_BLENDMODE_ADD;
      result.a = static_cast<Uint8>(drawState.blendParam);
      break;
    // Without a blend mode the parameter is ignored and the colour replaces what is there at full
    // alpha.
    default:
      break;
  }
  return result;
}

}  // namespace kit::detail

// An unknown mode returns before anything is stored, so the previous mode and parameter stay in
// force.
int SetDrawBlendMode(int blendMode, int blendParam) {
  switch (blendMode) {
    case DX_BLENDMODE_NOBLEND:
    case DX_BLENDMODE_ALPHA:
    case DX_BLENDMODE_ADD:
    case DX_BLENDMODE_INVSRC:
      break;
    default:
      return -1;
  }
  drawState.blendMode = blendMode;
  // Clamping here lets the later casts to Uint8 keep the value; 256 would otherwise wrap to 0.
  drawState.blendParam = Clamp255(blendParam);
  return 0;
}

int SetDrawBright(int red, int green, int blue) {
  drawState.brightRed = Clamp255(red);
  drawState.brightGreen = Clamp255(green);
  drawState.brightBlue = Clamp255(blue);
  return 0;
}

// Packs 0xRRGGBB with the top byte zero, the layout that ColourToDraw takes apart. Channels
// outside 0 to 255 are clamped so that they cannot spill into their neighbours.
unsigned int GetColor(int red, int green, int blue) {
  return (static_cast<unsigned int>(Clamp255(red)) << 16u) |
         (static_cast<unsigned int>(Clamp255(green)) << 8u) |
         static_cast<unsigned int>(Clamp255(blue));
}
