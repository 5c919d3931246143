// The system calls through which the kit's files reach the disk: saving the
// player's files and reading streamed sound. They go through this one table
// so that a test can watch them, or make one of them fail, in the order the
// kit makes them. No SDL here; nothing outside kit/ includes this.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace kit::detail {

struct SystemCalls {
  ssize_t (*write)(int file, const void* data, size_t size);
  int (*fsync)(int file);
  int (*rename)(const char* from, const char* to);
  ssize_t (*pread)(int file, void* out, size_t size, off_t offset);
};

// The system's own calls unless a test has put others in their place.
extern SystemCalls systemCalls;

}  // namespace kit::detail
