// ferrow-submit URL NAME FILE: what ferrow --submit URL [--name NAME] [FILE]
// runs; an empty NAME or FILE means the default.
#include <cstdio>

#include "shell/board_submit.h"

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fputs("usage: ferrow --submit URL [--name NAME] [FILE]\n", stderr);
    return 2;
  }
  return SubmitRunToBoard(argv[1], argv[2], argv[3]);
}
