#include "testsupport/ordinary_user.h"

#include <grp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace testsupport {

namespace {

constexpr uid_t Nobody = 65534;
constexpr int CouldNotDrop = 255;

bool RunningAsRoot() { return ::geteuid() == 0; }

}  // namespace

uid_t OrdinaryUser() { return RunningAsRoot() ? Nobody : ::geteuid(); }

gid_t OrdinaryGroup() { return RunningAsRoot() ? Nobody : ::getegid(); }

void GiveToOrdinaryUser(const std::filesystem::path& path) {
  if (!RunningAsRoot()) return;
  if (::lchown(path.c_str(), Nobody, Nobody) != 0) {
    throw std::filesystem::filesystem_error("cannot give to nobody", path,
                                            std::error_code(errno, std::generic_category()));
  }
}

void GiveFolderToOrdinaryUser(const std::filesystem::path& folder) {
  GiveToOrdinaryUser(folder);
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::recursive_directory_iterator(folder)) {
    GiveToOrdinaryUser(entry.path());
  }
}

bool BecomeOrdinaryUser() {
  if (!RunningAsRoot()) return true;
  if (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0 ||
      ::setresuid(Nobody, Nobody, Nobody) != 0) {
    return false;
  }
  // LeakSanitizer inspects the process from a helper, which needs this.
  ::prctl(PR_SET_DUMPABLE, 1);
  return true;
}

constexpr unsigned BodyTimeLimitSeconds = 60;

int RunAsOrdinaryUser(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    // A body that hangs (say on a named pipe) is ended, and fails its test
    // with SIGALRM, rather than holding up the run.
    ::alarm(BodyTimeLimitSeconds);
    // _exit: the child leaves without the test framework's or the
    // sanitizers' end-of-process work, which belongs to the parent.
    ::_exit(BecomeOrdinaryUser() ? body() & 0xFF : CouldNotDrop);
  }
  if (child < 0) return CouldNotDrop;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return CouldNotDrop;
  }
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : CouldNotDrop;
}

void LimitFileSize(off_t bytes, bool crash) {
  const struct rlimit limit = {static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const struct rlimit noCoreFile = {0, 0};
  ::setrlimit(RLIMIT_CORE, &noCoreFile);
  std::signal(SIGXFSZ, crash ? SIG_DFL : SIG_IGN);
}

}  // namespace testsupport
