// Saving the player's files: settings and best scores, kept whole and kept
// theirs (the rules are told where SaveTextFile is declared).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <string>
#include <string_view>

#include "kit/core/system_calls.h"
#include "kit/files/page_storage.h"
#include "kit/kit.h"

namespace {

using kit::detail::systemCalls;

// As many links as the system itself follows before it calls it a loop.
constexpr int MaxLinkHops = 40;
// Leftovers of crashed saves may hold the first names a save would take.
constexpr int MaxTemporaryNames = 100;
// The old text is kept in memory for an in-place rewrite up to this size, so
// a failed write can put it back; settings files are a few hundred bytes.
constexpr off_t MaxKeptText = 1 << 20;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names. Links are followed one at a time, so a link
// to a file that is not there yet still leads to where it belongs. Empty when
// the links loop or cannot be read.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < MaxLinkHops; ++hop) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) == target.size()) return {};
    target.resize(static_cast<size_t>(length));
    if (target.front() != '/' && path.find('/') != std::string::npos) {
      target = FolderOf(path) + "/" + target;
    }
    path = target;
  }
  return {};
}

bool WriteAll(int file, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = systemCalls.write(file, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool ReadAll(int file, std::string& text) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(file, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    text.append(buffer, static_cast<size_t>(got));
  }
}

// Makes a rename in a folder durable. A folder we cannot open is left as it is.
void SyncFolder(const std::string& folder) {
  const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  systemCalls.fsync(handle);
  ::close(handle);
}

// A new file beside path, named after it and this process, so two running
// games never write through one file. A name already taken (a leftover of a
// crash) is never opened: the next one is tried. -1 with errno when none can
// be made.
int MakeTemporaryBeside(const std::string& path, mode_t mode, std::string& made) {
  const std::string stem = path + "." + std::to_string(::getpid());
  for (int attempt = 0; attempt < MaxTemporaryNames; ++attempt) {
    made = attempt == 0 ? stem + ".tmp" : stem + "-" + std::to_string(attempt) + ".tmp";
    const int file = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (file >= 0 || errno != EEXIST) return file;
  }
  errno = EEXIST;
  return -1;
}

// The number at the start of text up to its end or a character of its own,
// written as this file writes numbers (no sign, no leading zero); 0 when text
// does not start so. The rest is left in text.
long TakeNumber(std::string_view& text) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 9 || text[0] == '0') return 0;
  const long number = std::stol(std::string(text.substr(0, digits)));
  text.remove_prefix(digits);
  return number;
}

// The process whose save named its new file so, when name is exactly a name
// MakeTemporaryBeside gives for the file called base: "base.PID.tmp" or
// "base.PID-N.tmp". 0 for any other name.
pid_t SaverOfTemporaryName(std::string_view name, const std::string& base) {
  if (!name.starts_with(base + ".")) return 0;
  name.remove_prefix(base.size() + 1);
  const long pid = TakeNumber(name);
  if (pid <= 0 || pid > INT_MAX) return 0;
  if (name.starts_with("-")) {
    name.remove_prefix(1);
    if (TakeNumber(name) <= 0) return 0;
  }
  return name == ".tmp" ? static_cast<pid_t>(pid) : 0;
}

// The new files that saves of path made and never renamed because their
// game crashed: ours by their exact name, regular files, beside path, and
// left by a process that is gone. Whatever else is there stays.
void RemoveLeftoversOfCrashedSaves(const std::string& path) {
  const std::string folder = FolderOf(path);
  const size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  const int folderHandle = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    const pid_t saver = SaverOfTemporaryName(entry->d_name, base);
    if (saver == 0 || ::kill(saver, 0) == 0 || errno != ESRCH) continue;
    struct stat status;
    if (::fstatat(folderHandle, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode)) {
      continue;
    }
    ::unlinkat(folderHandle, entry->d_name, 0);
  }
  ::closedir(listing);
}

// Rewrites the file through its own handle: its inode, owner, permission bits
// and every hard link stay. The new text is written over the old before the
// file is cut to length, and if the write fails the old text goes back, so a
// full disk leaves the file as it was.
int RewriteInPlace(const std::string& path, const struct stat& old, const std::string& text) {
  const bool regular = S_ISREG(old.st_mode);
  const int file = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file < 0) return -1;
  if (!regular) {
    // A device or a pipe the player put there (say a link to /dev/null).
    const bool written = WriteAll(file, text.data(), text.size());
    ::close(file);
    return written ? 0 : -1;
  }
  std::string before;
  const bool kept = old.st_size <= MaxKeptText && ReadAll(file, before);
  bool saved = ::lseek(file, 0, SEEK_SET) == 0 && WriteAll(file, text.data(), text.size()) &&
               ::ftruncate(file, static_cast<off_t>(text.size())) == 0 &&
               systemCalls.fsync(file) == 0;
  if (!saved && kept) {
    if (::lseek(file, 0, SEEK_SET) == 0 && WriteAll(file, before.data(), before.size())) {
      ::ftruncate(file, static_cast<off_t>(before.size()));
      systemCalls.fsync(file);
    }
  }
  if (::close(file) != 0) saved = false;
  return saved ? 0 : -1;
}

// Gives the new file the old one's owner, group and permission bits. False
// when it cannot belong to the old owner.
bool TakeOverIdentity(int file, const struct stat& old) {
  struct stat made;
  if (::fstat(file, &made) != 0) return false;
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      ::fchown(file, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  // After the owner: a change of owner clears the set-id bits.
  return ::fchmod(file, old.st_mode & 07777) == 0;
}

// Writes the text to a new file beside path and renames it over path. old is
// the file that is there now, or null when there is none.
int ReplaceThroughNewFile(const std::string& path, const struct stat* old,
                          const std::string& text) {
  RemoveLeftoversOfCrashedSaves(path);
  std::string temporary;
  // A file made where none was gets the mode any new file would get.
  const int file = MakeTemporaryBeside(path, old != nullptr ? 0600 : 0666, temporary);
  if (file < 0) {
    // The folder is not ours to write: the file itself may still be.
    const bool folderRefused = errno == EACCES || errno == EPERM;
    return folderRefused && old != nullptr ? RewriteInPlace(path, *old, text) : -1;
  }
  if (old != nullptr && !TakeOverIdentity(file, *old)) {
    ::close(file);
    ::unlink(temporary.c_str());
    return RewriteInPlace(path, *old, text);
  }
  bool written = WriteAll(file, text.data(), text.size()) && systemCalls.fsync(file) == 0;
  if (::close(file) != 0) written = false;
  if (!written || systemCalls.rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return -1;
  }
  SyncFolder(FolderOf(path));
  return 0;
}

int SaveToFileSystem(const char* path, const std::string& text) {
  if (path == nullptr || *path == '\0') return -1;
  const std::string file = FollowLinks(path);
  if (file.empty()) return -1;
  struct stat old;
  if (::stat(file.c_str(), &old) != 0) {
    return errno == ENOENT ? ReplaceThroughNewFile(file, nullptr, text) : -1;
  }
  if (S_ISDIR(old.st_mode)) return -1;
  // What the player cannot read may hold what they would lose; what they
  // cannot write they have kept from change.
  if (::faccessat(AT_FDCWD, file.c_str(), R_OK | W_OK, AT_EACCESS) != 0) return -1;
  if (!S_ISREG(old.st_mode) || old.st_nlink > 1) return RewriteInPlace(file, old, text);
  return ReplaceThroughNewFile(file, &old, text);
}

}  // namespace

int SaveTextFile(const char* path, const std::string& text) {
  const int saved = SaveToFileSystem(path, text);
#ifdef __EMSCRIPTEN__
  if (saved == 0) kit::detail::StoreSavedFiles();
#endif
  return saved;
}
