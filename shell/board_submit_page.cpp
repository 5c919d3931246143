// The page sends its runs from its own board section, not from a command line.
#include "shell/board_submit.h"

int StartSubmitter(const std::string&, const std::string&, const std::string&) { return 2; }
