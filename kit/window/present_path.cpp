/*
 * Turns what is known of a display into a path, pacer and vsync flag. The automatic and the forced
 * choice share one helper for OpenGL, so both pace alike. Text is lowercased before it is matched.
 * No state is kept between calls.
 */
#include "kit/window/present_path.h"

#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace kit::detail {
namespace {

constexpr double RefreshTolerance = 0.01;

bool RefreshIsGameRate(double hz) {
  // The band is 59.4 to 60.6 Hz, so a 59.94 Hz display still paces by its vertical blank.
  return std::abs(hz - GameFramesPerSecond) <= GameFramesPerSecond * RefreshTolerance;
}

PresentChoice OpenGlChoice(double hz) {
  if (RefreshIsGameRate(hz)) return {PresentPath::OpenGl, FramePacer::VerticalBlank, true};
  // An unknown rate (0) does not count as slower and keeps vsync; 50 Hz loses it.
  const bool slower = hz > 0.0 && hz < GameFramesPerSecond;
  return {PresentPath::OpenGl, FramePacer::Clock, !slower};
}

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  // Without the unsigned char cast, a negative char would be undefined behaviour in tolower.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

PresentChoice ChoosePresentation(const DisplayFacts& facts) {
  if (!facts.hardwareOpenGl) return {PresentPath::SharedMemory, FramePacer::Clock, false};
  return OpenGlChoice(facts.refreshHz);
}

std::optional<PresentPath> ForcedPresentPath(const char* value) {
  // Must come first: a string_view cannot be built from null.
  if (value == nullptr) return std::nullopt;
  const std::string lower = Lowercase(value);
  if (lower == "gl" || lower == "opengl") return PresentPath::OpenGl;
  if (lower == "shm") return PresentPath::SharedMemory;
  return std::nullopt;
}

PresentChoice ChooseForcedPresentation(PresentPath path, const DisplayFacts& facts) {
  if (path == PresentPath::SharedMemory)
    return {PresentPath::SharedMemory, FramePacer::Clock, false};
  return OpenGlChoice(facts.refreshHz);
}

bool IsSoftwareRenderer(std::string_view renderer) {
  const std::string lower = Lowercase(renderer);
  if (lower.empty()) return true;
  constexpr std::array<std::string_view, 5> software = {"llvmpipe", "softpipe", "swrast",
                                                        "software rasterizer", "swiftshader"};
  for (std::string_view name : software) {
    // Matches anywhere in the string, since renderer names often carry further details.
    if (lower.find(name) != std::string::npos) return true;
  }
  return false;
}

}  // namespace kit::detail
