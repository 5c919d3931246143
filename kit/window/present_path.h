// How frames reach the screen, chosen once when the window opens: through
// OpenGL with vsync where the display has hardware OpenGL, else by copying
// into the window through X shared memory; and what paces the frames, the
// display's vertical blank or a 60 Hz clock. Plain decisions, no SDL.
#pragma once

#include <optional>
#include <string_view>

namespace kit::detail {

enum class PresentPath { OpenGl, SharedMemory };
enum class FramePacer { VerticalBlank, Clock };

struct PresentChoice {
  PresentPath path = PresentPath::SharedMemory;
  FramePacer pacer = FramePacer::Clock;
  bool vsync = false;  // OpenGL only: each present waits for the next vertical blank
  bool operator==(const PresentChoice&) const = default;
};

struct DisplayFacts {
  bool hardwareOpenGl = false;
  double refreshHz = 0.0;  // 0 when the display does not say
};

// The game counts time in frames of a 60 Hz display.
inline constexpr double GameFramesPerSecond = 60.0;

// hardware OpenGL | refresh rate        | path           | pacer          | vsync
// no              | any                 | shared memory  | clock          | -
// yes             | 60 Hz within 1 %    | OpenGL         | vertical blank | on
// yes             | above that          | OpenGL         | clock          | on
// yes             | unknown             | OpenGL         | clock          | on
// yes             | below 59.4 Hz       | OpenGL         | clock          | off
// Below 60 Hz a vsynced present would hold the game under 60 frames a second.
PresentChoice ChoosePresentation(const DisplayFacts& facts);

// The player's or a test's forced path, from FERROW_PRESENT: "gl" or "shm";
// nothing for an empty or unknown value.
std::optional<PresentPath> ForcedPresentPath(const char* value);

// The choice when the path is forced: the pacing and vsync the path would
// have on this display, whatever its renderer.
PresentChoice ChooseForcedPresentation(PresentPath path, const DisplayFacts& facts);

// Whether an OpenGL renderer string names a software rasteriser (Mesa's
// llvmpipe or softpipe, and the like) rather than a GPU.
bool IsSoftwareRenderer(std::string_view renderer);

}  // namespace kit::detail
