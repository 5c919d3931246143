// Text in one monospace font, drawn from a cache of one texture per glyph.
// The glyphs are rendered without smoothing and with monochrome hinting, so
// white text on black stays crisp.
#include <SDL2/SDL_ttf.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/draw2d/draw2d_internal.h"

namespace {

constexpr int PointSize = 13;
// Vertical step in pixels that a newline adds to the pen.
constexpr int LineHeight = 16;
// Step for a character whose own advance is unknown, so text after it still moves along.
constexpr int FallbackAdvance = 8;
constexpr char SystemFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr char FontFileName[] = "DejaVuSansMono.ttf";

struct Glyph {
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
  int advance = FallbackAdvance;
  // Its opaque pixels, row by row, for the kit's own loop.
  std::vector<kit::detail::PixelSpan> spans;
};

TTF_Font* font = nullptr;
bool ttfStarted = false;
// Indexed by character code. OpenFont fills 32 to 126; the other entries keep the defaults, with
// no texture and the fallback advance.
std::array<Glyph, 128> glyphs;

// Tries the working directory first, then the program's own folder, then the system copy, and
// returns the first font that opens or null.
TTF_Font* OpenFirstFont() {
  std::vector<std::string> candidates = {std::string("font/") + FontFileName};
  if (char* base = SDL_GetBasePath()) {
    candidates.push_back(std::string(base) + "font/" + FontFileName);
    // SDL allocates the base path for the caller, who has to free it.
    SDL_free(base);
  }
  candidates.emplace_back(SystemFont);
  for (const std::string& path : candidates) {
    if (TTF_Font* opened = TTF_OpenFont(path.c_str(), PointSize)) return opened;
  }
  return nullptr;
}

// A glyph as white opaque pixels on transparent ones.
Glyph MakeGlyph(char c) {
  Glyph glyph;
  int advance = 0;
  if (TTF_GlyphMetrics32(font, static_cast<Uint32>(c), nullptr, nullptr, nullptr, nullptr,
                         &advance) == 0) {
    glyph.advance = advance;
  }
  // A space needs its advance but has no pixels to draw.
  if (c == ' ') return glyph;
  SDL_Surface* solid =
      TTF_RenderGlyph32_Solid(font, static_cast<Uint32>(c), SDL_Color{255, 255, 255, 255});
  if (solid == nullptr) return glyph;
  // The solid rendering has one byte per pixel, a palette index with 0 as background, so it is
  // widened to 32 bits for the texture.
  SDL_Surface* pixels =
      SDL_CreateRGBSurfaceWithFormat(0, solid->w, solid->h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (pixels != nullptr) {
    for (int y = 0; y < solid->h; ++y) {
      // Rows are stepped by pitch, since SDL may pad a row beyond its width.
      const Uint8* in = static_cast<const Uint8*>(solid->pixels) + y * solid->pitch;
      auto* out =
          reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) + y * pixels->pitch);
      for (int x = 0; x < solid->w; ++x) out[x] = in[x] != 0 ? 0xFFFFFFFFu : 0u;
      // Collects runs of set pixels as half-open ranges. A row of 0 1 1 0 1 gives the spans 1 to 3
      // and 4 to 5.
      for (int x = 0; x < solid->w;) {
        if (in[x] == 0) {
          ++x;
          continue;
        }
        const int from = x;
        while (x < solid->w && in[x] != 0) ++x;
        glyph.spans.push_back(
            {static_cast<int16_t>(y), static_cast<int16_t>(from), static_cast<int16_t>(x)});
      }
    }
    glyph.texture = SDL_CreateTexture(kit::detail::RendererForSetup(), SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STATIC, pixels->w, pixels->h);
    if (glyph.texture != nullptr) {
      SDL_UpdateTexture(glyph.texture, nullptr, pixels->pixels, pixels->pitch);
      SDL_SetTextureScaleMode(glyph.texture, SDL_ScaleModeNearest);
      glyph.width = pixels->w;
      glyph.height = pixels->h;
    }
    SDL_FreeSurface(pixels);
  }
  SDL_FreeSurface(solid);
  return glyph;
}

int Advance(unsigned char c) { return c < glyphs.size() ? glyphs[c].advance : FallbackAdvance; }

void DrawText(int x, int y, unsigned int colour, const std::string& text) {
  if (font == nullptr || kit::detail::RendererForSetup() == nullptr) return;
  const kit::detail::PrimitiveColour draw = kit::detail::ColourToDraw(colour);
  // Without blending, the transparent pixels would be copied too and overwrite the background
  // around the letter.
  const SDL_BlendMode blend = draw.blend == SDL_BLENDMODE_NONE ? SDL_BLENDMODE_BLEND : draw.blend;
  int penX = x;
  int penY = y;
  for (const char c : text) {
    // Plain char can be signed, and a byte above 127 would then become a negative index.
    const auto code = static_cast<unsigned char>(c);
    if (c == '\n') {
      penX = x;
      penY += LineHeight;
      continue;
    }
    // The size check comes first so a code of 128 or more is not looked up. The texture is copied
    // only when FillSpans returns false.
    if (code < glyphs.size() && glyphs[code].texture != nullptr &&
        !kit::detail::FillSpans(glyphs[code].spans, penX, penY, draw)) {
      const Glyph& glyph = glyphs[code];
      SDL_SetTextureBlendMode(glyph.texture, blend);
      // The cached pixels are white, so modulation turns them into exactly the wanted colour, and
      // one texture serves every colour.
      SDL_SetTextureColorMod(glyph.texture, draw.r, draw.g, draw.b);
      SDL_SetTextureAlphaMod(glyph.texture, draw.a);
      const SDL_Rect place{penX, penY, glyph.width, glyph.height};
      SDL_RenderCopy(kit::detail::RendererWithin(place), glyph.texture, nullptr, &place);
    }
    penX += Advance(code);
  }
}

}  // namespace

namespace kit::detail {

// A second call with the font open changes nothing. The renderer has to exist beforehand, because
// the glyph textures are created with it.
void OpenFont() {
  if (!ttfStarted) ttfStarted = TTF_Init() == 0;
  if (!ttfStarted || font != nullptr) return;
  font = OpenFirstFont();
  if (font == nullptr) return;
  // Hinting has to be set before the loop below, which renders the glyphs that stay cached.
  TTF_SetFontHinting(font, TTF_HINTING_MONO);
  TTF_SetFontKerning(font, 0);
  for (int c = 32; c < 127; ++c) glyphs[c] = MakeGlyph(static_cast<char>(c));
}

// Call it while the renderer still exists, since destroying an SDL renderer also frees its
// textures. The state is reset fully, so OpenFont can start over.
void CloseFont() {
  for (Glyph& glyph : glyphs) {
    if (glyph.texture != nullptr) SDL_DestroyTexture(glyph.texture);
    glyph = Glyph{};
  }
  // The font is closed before TTF_Quit shuts the library down.
  if (font != nullptr) TTF_CloseFont(font);
  font = nullptr;
  if (ttfStarted) TTF_Quit();
  ttfStarted = false;
}

}  // namespace kit::detail

int DrawFormatString(int x, int y, unsigned int colour, const char* format, ...) {
  if (format == nullptr) return -1;
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  // The measuring pass uses up the first argument list, so the second pass needs its own copy.
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  if (length < 0) {
    va_end(again);
    return -1;
  }
  // One extra byte holds the terminator vsnprintf writes, and the resize below drops it. "x=%d"
  // with 12 measures 4, uses a buffer of 5 and ends as 4 characters.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.resize(static_cast<size_t>(length));
  DrawText(x, y, colour, text);
  return 0;
}

// Adds up the same advances DrawText uses, stopping at length bytes or at the terminator,
// whichever comes first. Empty text gives 0.
int GetDrawStringWidth(const char* text, int length, int) {
  if (text == nullptr || length < 0) return -1;
  int width = 0;
  for (int i = 0; i < length && text[i] != '\0'; ++i) {
    width += Advance(static_cast<unsigned char>(text[i]));
  }
  return width;
}
