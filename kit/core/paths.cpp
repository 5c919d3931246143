#include <algorithm>
#include <string>

#include "kit/core/core_internal.h"

namespace kit::detail {

std::string PortablePath(const std::string& path) {
  std::string portable = path;
  std::replace(portable.begin(), portable.end(), '\\', '/');
  return portable;
}

}  // namespace kit::detail
