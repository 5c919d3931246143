// Parts of a test that must run as an ordinary user, for whom file permissions
// bind. Root reads and writes any file whatever its mode, and the tests run as
// root in CI, so there such a part runs in a child process that has dropped to
// nobody (user and group 65534, no other groups). Run by anyone else, the
// child keeps their own user.
//
//   GiveFolderToOrdinaryUser(directory.path());  // the player's folder
//   const int code = RunAsOrdinaryUser([] { return SaveTextFile("x", "y") == 0 ? 0 : 1; });
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>

namespace testsupport {

uid_t OrdinaryUser();
gid_t OrdinaryGroup();

// Makes path (the link itself, for a link) the ordinary user's; nothing to do
// when the tests do not run as root.
void GiveToOrdinaryUser(const std::filesystem::path& path);

// The folder and everything in it, as the player's own folder would be.
void GiveFolderToOrdinaryUser(const std::filesystem::path& folder);

// In a child process only: drops root to the ordinary user. False when that
// fails; true at once for anyone else.
bool BecomeOrdinaryUser();

// Runs body in a child process as the ordinary user and returns what it
// returned (0 to 255), the negated signal number when the child was killed
// (-SIGALRM when it had not ended after a minute), or 255 when it could not
// become the ordinary user.
int RunAsOrdinaryUser(const std::function<int()>& body);

// In a child process only: every write past the first bytes of any file fails,
// as on a full disk. With crash, the write kills the process instead, as a
// crash in the middle of a save would.
void LimitFileSize(off_t bytes, bool crash = false);

}  // namespace testsupport
