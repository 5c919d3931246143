// Permission cases run as an ordinary user even when the tests run as root
// (as CI does): file modes do not stop root, so a forked child drops to the
// user nobody before it touches the files.
#pragma once

namespace testsupport {

// In a forked child (a death test's statement): becomes the user nobody when
// running as root; exits with code 3 when that fails.
void DropRootOrExit();

}  // namespace testsupport
