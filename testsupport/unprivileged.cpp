#include "testsupport/unprivileged.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace testsupport {

void DropRootOrExit() {
  if (::geteuid() != 0) return;
  constexpr uid_t Nobody = 65534;
  if (::setresgid(Nobody, Nobody, Nobody) != 0 || ::setresuid(Nobody, Nobody, Nobody) != 0) {
    std::fprintf(stderr, "cannot drop root\n");
    std::exit(3);
  }
  // LeakSanitizer inspects the process from a helper, which needs this.
  ::prctl(PR_SET_DUMPABLE, 1);
}

}  // namespace testsupport
