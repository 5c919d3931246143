#include <algorithm>
#include <string>

#include "kit/core/core_internal.h"
#ifdef __EMSCRIPTEN__
#include "kit/web/browser.h"
#endif

namespace kit::detail {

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
