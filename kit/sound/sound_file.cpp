#include "kit/sound/sound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kit/core/system_calls.h"

namespace kit::detail {

HeldFile::~HeldFile() {
  if (descriptor >= 0) close(descriptor);
}

SharedFile OpenHeldFile(const std::string& path) {
  // Not blocking: a named pipe in place of a sound must not stop the game.
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return nullptr;
  auto file = std::make_shared<const HeldFile>(descriptor);
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  return file;
}

int64_t ReadFileAt(const HeldFile& file, uint64_t offset, unsigned char* out, size_t length) {
  for (;;) {
    const ssize_t read =
        systemCalls.pread(file.descriptor, out, length, static_cast<off_t>(offset));
    if (read >= 0) return read;
    if (errno != EINTR) return -1;
  }
}

namespace {

// Fills bytes from the file's start up to its size or the file's end; false
// when a read fails.
bool ReadInto(const HeldFile& file, std::vector<unsigned char>& bytes) {
  size_t filled = 0;
  while (filled < bytes.size()) {
    const int64_t read = ReadFileAt(file, filled, bytes.data() + filled, bytes.size() - filled);
    if (read < 0) return false;
    if (read == 0) break;
    filled += static_cast<size_t>(read);
  }
  bytes.resize(filled);
  return true;
}

}  // namespace

std::vector<unsigned char> ReadFileStart(const HeldFile& file, size_t length) {
  std::vector<unsigned char> bytes(length);
  if (!ReadInto(file, bytes)) return {};
  return bytes;
}

std::vector<unsigned char> ReadWholeFile(const HeldFile& file) {
  struct stat status {};
  if (fstat(file.descriptor, &status) != 0 || status.st_size <= 0) return {};
  std::vector<unsigned char> bytes(static_cast<size_t>(status.st_size));
  if (!ReadInto(file, bytes)) return {};
  return bytes;
}

}  // namespace kit::detail
