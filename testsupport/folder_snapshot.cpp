/*
 * Records a folder tree as a map from relative path to entry, predicts what a save should have
 * changed in it, and reports differences path by path. A test takes one snapshot before and one
 * after the action, passes both to SavedIn to get the expected state, and compares that with the
 * second through ExpectSameFolder.
 */
#include "testsupport/folder_snapshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iomanip>
#include <set>
#include <sstream>

#include "testsupport/ordinary_user.h"

namespace testsupport {

namespace fs = std::filesystem;

FolderSnapshot SnapshotFolder(const fs::path& folder) {
  FolderSnapshot snapshot;
  for (const fs::directory_entry& found : fs::recursive_directory_iterator(folder)) {
    struct stat status;
    // lstat describes a link itself, not its target; an entry it cannot read is left out of the
    // snapshot.
    if (::lstat(found.path().c_str(), &status) != 0) continue;
    FolderEntry entry;
    entry.type = found.symlink_status().type();
    entry.mode = status.st_mode & 07777;
    entry.owner = status.st_uid;
    entry.group = status.st_gid;
    entry.links = status.st_nlink;
    if (entry.type == fs::file_type::symlink) entry.linkTarget = fs::read_symlink(found.path());
    if (entry.type == fs::file_type::regular) {
      // Other kinds keep inode 0, so SavedIn does not match them by inode.
      entry.inode = status.st_ino;
      std::ifstream in(found.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      entry.bytes = bytes.str();
    }
    snapshot[found.path().lexically_relative(folder).string()] = entry;
  }
  return snapshot;
}

FolderSnapshot SavedIn(const FolderSnapshot& before, const FolderSnapshot& after,
                       const std::string& savedIn, const std::string& text, bool inPlace) {
  FolderSnapshot expected = before;
  const auto now = after.find(savedIn);
  // When the file is missing from after, the prediction still holds it, so the comparison reports
  // it as gone.
  const ino_t newInode = now == after.end() ? 0 : now->second.inode;
  const auto old = before.find(savedIn);
  if (old == before.end()) {
    FolderEntry made;
    made.type = fs::file_type::regular;
    made.mode = 0644;
    made.owner = OrdinaryUser();
    made.group = OrdinaryGroup();
    made.links = 1;
    made.inode = newInode;
    made.bytes = text;
    expected[savedIn] = made;
    return expected;
  }
  // Hard links share an inode, so every name of the saved file is updated. The old inode is read
  // from before, as the loop overwrites those in expected: names a and b with inode 12 both become
  // 40 when a new file with inode 40 took its place.
  for (auto& [name, entry] : expected) {
    if (entry.type != fs::file_type::regular || entry.inode != old->second.inode) continue;
    entry.bytes = text;
    if (!inPlace) entry.inode = newInode;
  }
  return expected;
}

void ExpectSameFolder(const FolderSnapshot& actual, const FolderSnapshot& expected) {
  std::set<std::string> paths;
  for (const auto& [path, entry] : actual) paths.insert(path);
  for (const auto& [path, entry] : expected) paths.insert(path);
  for (const std::string& path : paths) {
    const auto found = actual.find(path);
    const auto wanted = expected.find(path);
    // The path came from one of the two maps, so if expected lacks it, found is valid.
    if (wanted == expected.end()) {
      ADD_FAILURE() << path << " appeared: " << found->second;
    } else if (found == actual.end()) {
      ADD_FAILURE() << path << " is gone, was " << wanted->second;
    } else {
      EXPECT_EQ(found->second, wanted->second) << path;
    }
  }
}

std::ostream& operator<<(std::ostream& out, const FolderEntry& entry) {
  return out << "{type " << static_cast<int>(entry.type) << ", mode " << std::oct << entry.mode
             << std::dec << ", owner " << entry.owner << ":" << entry.group << ", links "
             << entry.links << ", inode " << entry.inode << ", link \"" << entry.linkTarget
             << "\", bytes " << std::quoted(entry.bytes) << "}";
}

}  // namespace testsupport
