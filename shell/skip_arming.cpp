/*
 * Arms the caller's flag at the first poll that finds nothing pressed; input skips only after
 * that.
 */
#include "shell/skip_arming.h"

#include "kit/kit.h"

bool ShouldSkip(bool& skipArmed) {
  if (!skipArmed) {
    if (CheckHitKeyAll(7) != 0) return false;
    skipArmed = true;
  }
  return CheckHitKeyAll(7) != 0;
}
