// Reading the player's files and replays only from regular files: a named
// pipe or a device in their place is never opened to read, so the game never
// waits on one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <istream>
#include <memory>
#include <streambuf>

#include "kit/kit.h"

namespace {

constexpr size_t ReadPiece = 4096;

// The file through its descriptor, a piece at a time; closes it at the end.
struct DescriptorBuffer final : std::streambuf {
  explicit DescriptorBuffer(int file) : descriptor(file) {}
  ~DescriptorBuffer() override { ::close(descriptor); }
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    ssize_t got = 0;
    do {
      got = ::read(descriptor, piece, sizeof piece);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return traits_type::eof();
    setg(piece, piece, piece + got);
    return traits_type::to_int_type(*gptr());
  }

  int descriptor;
  char piece[ReadPiece];
};

struct DescriptorStream final : std::istream {
  explicit DescriptorStream(int file) : std::istream(nullptr), buffer(file) { rdbuf(&buffer); }
  DescriptorBuffer buffer;
};

}  // namespace

std::unique_ptr<std::istream> OpenRegularFile(const char* path, uint64_t* size) {
  if (path == nullptr) return nullptr;
  // Asked first, so that a device is not even opened (opening some has an
  // effect of its own); asked again of what was opened, in case the path
  // changed in between. Not blocking: a pipe put there meanwhile is not
  // waited on either.
  struct stat status;
  if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  const int file = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file < 0) return nullptr;
  if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(file);
    return nullptr;
  }
  if (size != nullptr) *size = static_cast<uint64_t>(status.st_size);
  return std::make_unique<DescriptorStream>(file);
}
