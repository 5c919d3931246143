// What a folder holds, every entry below it as it is (links not followed):
// kind, link target, permission bits, owner, group, hard links and, for a
// regular file, its bytes and inode. Two snapshots compare equal when nothing
// in the folder changed; a test that expects a change applies it to the
// first snapshot and compares.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

namespace testsupport {

struct FolderEntry {
  std::filesystem::file_type type = std::filesystem::file_type::none;
  std::string linkTarget;
  unsigned mode = 0;  // permission bits
  uid_t owner = 0;
  gid_t group = 0;
  nlink_t links = 0;
  ino_t inode = 0;
  std::string bytes;

  bool operator==(const FolderEntry&) const = default;
};

// Keyed by the path relative to the folder.
using FolderSnapshot = std::map<std::string, FolderEntry>;

FolderSnapshot SnapshotFolder(const std::filesystem::path& folder);

// What before should have become once text was saved in the file savedIn:
// every name of that file shows the text, and nothing else changed. A file
// made where none was is the ordinary user's with mode 0644 (umask 022). The
// inode is taken from after unless the file was written in place.
FolderSnapshot SavedIn(const FolderSnapshot& before, const FolderSnapshot& after,
                       const std::string& savedIn, const std::string& text, bool inPlace);

// Entry by entry, so that a failure names the path.
void ExpectSameFolder(const FolderSnapshot& actual, const FolderSnapshot& expected);

std::ostream& operator<<(std::ostream& out, const FolderEntry& entry);

}  // namespace testsupport
