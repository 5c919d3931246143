// The touch sticks of the page around the game (page_touch.js): the page
// follows the fingers and hands over their deflections in the pad's units.
#include <emscripten.h>

#include "kit/input/touch_sticks.h"

namespace {

// The record the page fills: used, move x and y, aim x and y, pause.
enum TouchField { Used, MoveX, MoveY, AimX, AimY, Pause, FieldCount };

// clang-format off
EM_JS(void, ReadPageTouchSticks, (int* fields, int count, int fullDeflection), {
  if (Module.hooks.readTouchSticks) Module.hooks.readTouchSticks(fields >> 2, count, fullDeflection);
});

EM_JS(int, PageTouchDown, (), {
  return Module.hooks.touchDown && Module.hooks.touchDown() ? 1 : 0;
});
// clang-format on

}  // namespace

namespace kit::detail {

TouchSticks ReadTouchSticks() {
  int fields[FieldCount] = {};
  ReadPageTouchSticks(fields, FieldCount, FullStickDeflection);
  TouchSticks sticks;
  sticks.used = fields[Used] != 0;
  sticks.moveX = fields[MoveX];
  sticks.moveY = fields[MoveY];
  sticks.aimX = fields[AimX];
  sticks.aimY = fields[AimY];
  sticks.pauseDown = fields[Pause] != 0;
  return sticks;
}

bool TouchDown() { return PageTouchDown() != 0; }

}  // namespace kit::detail
