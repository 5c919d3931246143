/*
 * Fills the shared call table with the system's own functions.
 */
#include "kit/core/system_calls.h"

#include <stdio.h>
#include <unistd.h>

namespace kit::detail {

SystemCalls systemCalls = {::write, ::fsync, ::rename, ::pread};

}  // namespace kit::detail
