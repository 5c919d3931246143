// A sound file held open: read at any offset from any thread, and the same
// file for as long as it is held, whatever later happens to its path (moved,
// removed, replaced by another). No SDL here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit::detail {

struct HeldFile {
  explicit HeldFile(int openDescriptor) : descriptor(openDescriptor) {}
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile();

  int descriptor = -1;
};
using SharedFile = std::shared_ptr<const HeldFile>;

// The regular file at path, open for reading; null when it cannot be opened.
SharedFile OpenHeldFile(const std::string& path);
// Reads up to length bytes at offset into out: how many it read, 0 at the end
// of the file, -1 when the read fails.
int64_t ReadFileAt(const HeldFile& file, uint64_t offset, unsigned char* out, size_t length);
// The file's first length bytes, or all of it when it is shorter; empty when
// nothing can be read.
std::vector<unsigned char> ReadFileStart(const HeldFile& file, size_t length);
// The whole file; empty when it is empty or a read fails.
std::vector<unsigned char> ReadWholeFile(const HeldFile& file);

}  // namespace kit::detail
