#include <algorithm>
#include <string>

#include "kit/core/core_internal.h"

namespace kit::detail {

#ifdef __EMSCRIPTEN__
namespace {

// The folder the page's files were packed into; the game's paths are read
// relative to it. The working folder is the player's stored folder instead.
constexpr char PageAssetFolder[] = "/assets/";

}  // namespace
#endif

std::string WithForwardSlashes(const std::string& path) {
  std::string portable = path;
  std::replace(portable.begin(), portable.end(), '\\', '/');
  return portable;
}

std::string PortablePath(const std::string& path) {
  std::string portable = WithForwardSlashes(path);
#ifdef __EMSCRIPTEN__
  if (!portable.empty() && portable.front() != '/') return PageAssetFolder + portable;
#endif
  return portable;
}

}  // namespace kit::detail
