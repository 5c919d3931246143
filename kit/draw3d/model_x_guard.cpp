/*
 * Runs ReadXModel in a forked child and brings the mesh back through a pipe. The child limits its
 * own address space, packs the mesh into bytes, writes them and reports success by its exit
 * status. The parent reads until the pipe closes or time runs out, kills a child that did not
 * finish, reaps it, and unpacks the bytes only after a clean exit. Unpack checks every count and
 * index, since a damaged file may have upset the child's memory.
 */
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "kit/draw3d/model_x.h"

namespace kit::detail {
namespace {

constexpr int TimeLimitMs = 10000;
// Room the reader may take beyond what the process already maps.
constexpr rlim_t MemoryAllowanceBytes = rlim_t{512} << 20;
// Upper bound, 16,777,216, on any element count accepted from the child.
constexpr uint32_t MaxCount = 1u << 24;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif
#else
constexpr bool UnderAddressSanitizer = false;
#endif

// Writes the value's bytes as they lie in memory. Both ends are the same program after a fork, so
// layout and byte order agree.
template <typename T>
void Put(std::string& out, const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

template <typename T>
void PutAll(std::string& out, const std::vector<T>& values) {
  Put(out, static_cast<uint32_t>(values.size()));
  out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// The order of fields here is the format: Unpack must read the same fields in the same order. The
// texture handle is not sent, as textures are loaded later by the parent.
std::string Pack(const ModelMesh& mesh) {
  std::string out;
  Put(out, static_cast<uint32_t>(mesh.materials.size()));
  for (const ModelMaterial& m : mesh.materials) {
    Put(out, m.red);
    Put(out, m.green);
    Put(out, m.blue);
    Put(out, m.alpha);
    Put(out, static_cast<uint32_t>(m.texturePath.size()));
    out += m.texturePath;
  }
  PutAll(out, mesh.positions);
  PutAll(out, mesh.triangles);
  PutAll(out, mesh.edges);
  return out;
}

// Holds a reference, so the string must outlive it. pos never passes data.size(), which keeps the
// subtractions below from wrapping.
struct Unpacker {
  const std::string& data;
  size_t pos = 0;
};

template <typename T>
bool Take(Unpacker& in, T& value) {
  if (in.data.size() - in.pos < sizeof(T)) return false;
  std::memcpy(&value, in.data.data() + in.pos, sizeof(T));
  in.pos += sizeof(T);
  return true;
}

template <typename T>
bool TakeAll(Unpacker& in, std::vector<T>& values) {
  uint32_t count = 0;
  if (!Take(in, count) || count > MaxCount) return false;
  // Dividing avoids overflow and refuses a false count before any allocation: 100 bytes left hold
  // at most 8 elements of 12 bytes.
  if ((in.data.size() - in.pos) / sizeof(T) < count) return false;
  values.resize(count);
  // An empty vector may have no storage at all, and memcpy must not see null.
  if (count > 0) std::memcpy(values.data(), in.data.data() + in.pos, count * sizeof(T));
  in.pos += count * sizeof(T);
  return true;
}

// Drawing indexes by these numbers, so one bad corner, edge end or material refuses the whole
// mesh.
bool IndicesInRange(const ModelMesh& mesh) {
  const int positions = static_cast<int>(mesh.positions.size());
  const int materials = static_cast<int>(mesh.materials.size());
  auto inside = [](int index, int count) { return index >= 0 && index < count; };
  for (const ModelTriangle& t : mesh.triangles) {
    for (const int corner : t.corner) {
      if (!inside(corner, positions)) return false;
    }
    if (!inside(t.material, materials)) return false;
  }
  for (const ModelEdge& e : mesh.edges) {
    if (!inside(e.from, positions) || !inside(e.to, positions) || !inside(e.material, materials)) {
      return false;
    }
  }
  return true;
}

std::optional<ModelMesh> Unpack(const std::string& data) {
  Unpacker in{data};
  ModelMesh mesh;
  uint32_t materials = 0;
  if (!Take(in, materials) || materials == 0 || materials > MaxCount) return std::nullopt;
  for (uint32_t i = 0; i < materials; ++i) {
    ModelMaterial m;
    uint32_t length = 0;
    if (!Take(in, m.red) || !Take(in, m.green) || !Take(in, m.blue) || !Take(in, m.alpha) ||
        !Take(in, length) || data.size() - in.pos < length) {
      return std::nullopt;
    }
    m.texturePath = data.substr(in.pos, length);
    in.pos += length;
    mesh.materials.push_back(std::move(m));
  }
  // Leftover bytes mean the two sides disagree on the format, so they fail too.
  if (!TakeAll(in, mesh.positions) || !TakeAll(in, mesh.triangles) || !TakeAll(in, mesh.edges) ||
      in.pos != data.size() || !IndicesInRange(mesh)) {
    return std::nullopt;
  }
  return mesh;
}

// A pipe may take only part of the data per call, so the loop goes on from what was written; a
// signal just repeats the call.
bool WriteAll(int fd, const std::string& data) {
  size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = write(fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

// The address space the process maps now, or 0 when it cannot be told.
rlim_t MappedBytes() {
  // The first number in statm is the total mapped size in pages: 50,000 pages of 4,096 bytes give
  // 204,800,000.
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long pages = 0;
  const bool read = std::fscanf(statm, "%lu", &pages) == 1;
  std::fclose(statm);
  return read ? static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) : 0;
}

[[noreturn]] void RunChild(const std::string& path, int fd) {
  // The sanitizer's shadow memory would not fit under an address-space limit.
  const rlim_t mapped = UnderAddressSanitizer ? 0 : MappedBytes();
  if (mapped > 0) {
    // RLIMIT_AS counts what is already mapped, so the allowance goes on top: 200 MiB mapped gives
    // a limit of 712 MiB.
    const rlimit limit{mapped + MemoryAllowanceBytes, mapped + MemoryAllowanceBytes};
    setrlimit(RLIMIT_AS, &limit);
  }
  const std::optional<ModelMesh> mesh = ReadXModel(path);
  const bool sent = mesh && WriteAll(fd, Pack(*mesh));
  // _exit skips exit handlers and stdio buffers inherited from the parent, which must not run or
  // be flushed twice.
  _exit(sent ? 0 : 1);
}

// Reads what the child sends until it closes the pipe or the time runs out.
bool ReadUntilClosed(int fd, std::string& data) {
  // One deadline for the whole transfer: after 3,000 ms, poll waits at most 7,000 more, so a slow
  // trickle of bytes cannot extend it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeLimitMs);
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    pollfd waiting{fd, POLLIN, 0};
    const int ready = poll(&waiting, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // End of file shows only that the write end is closed; whether the mesh is whole is told by
    // the exit status.
    if (n == 0) return true;
    data.append(buffer, static_cast<size_t>(n));
    if (data.size() > (size_t{1} << 30)) return false;
  }
}

}  // namespace

std::optional<ModelMesh> LoadXModel(const std::string& path) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) {
    // No child to be had: read it here rather than not at all.
    close(fds[0]);
    close(fds[1]);
    return ReadXModel(path);
  }
  if (child == 0) {
    close(fds[0]);
    RunChild(path, fds[1]);
  }
  // While the parent held this write end open, read would never report end of file.
  close(fds[1]);
  std::string data;
  const bool complete = ReadUntilClosed(fds[0], data);
  close(fds[0]);
  // The kill must come before waitpid, which would otherwise block on a child that hangs.
  if (!complete) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return Unpack(data);
}

}  // namespace kit::detail
