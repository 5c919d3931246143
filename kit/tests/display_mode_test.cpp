/*
 * Checks which keys and window events the kit keeps for the display and which ones the game still
 * sees. The first two tests pass hand-built SDL events straight to the kit's functions. The
 * fixture's tests push such events into SDL's queue instead, let ProcessMessage carry them through
 * the kit, and then read the key table as the game does. Repaint requests and key states outlast a
 * single call, so leftovers are cleared before anything is checked.
 */
#include "kit/window/display_mode.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "kit/input/input_internal.h"
#include "kit/kit.h"
#include "testsupport/headless_kit.h"

namespace {

// The modifiers travel inside the event, so a test can claim that Alt is held without pressing it
// first. Only the scancode identifies the key; the keycode stays zero. A repeat other than 0 marks
// the event as auto-repeat.
SDL_Event KeyEvent(SDL_Scancode scancode, bool down, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  return event;
}

TEST(FullscreenKey, F11OrEnterWithAlt) {
  struct KeyCase {
    SDL_Scancode scancode;
    Uint16 mod;
    bool switches;
  };
  // Num Lock beside Alt must still switch, so the modifiers have to be tested as bits and not
  // compared whole; Num Lock or Ctrl without Alt must not. F11 switches whatever the modifiers
  // here.
  const KeyCase cases[] = {
      {SDL_SCANCODE_F11, KMOD_NONE, true},
      {SDL_SCANCODE_F11, KMOD_LSHIFT, true},
      {SDL_SCANCODE_RETURN, KMOD_LALT, true},
      {SDL_SCANCODE_RETURN, KMOD_RALT, true},
      {SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_NUM, true},
      {SDL_SCANCODE_KP_ENTER, KMOD_LALT, true},
      {SDL_SCANCODE_RETURN, KMOD_NONE, false},
      {SDL_SCANCODE_RETURN, KMOD_LCTRL, false},
      {SDL_SCANCODE_KP_ENTER, KMOD_NUM, false},
      {SDL_SCANCODE_F10, KMOD_NONE, false},
      {SDL_SCANCODE_F12, KMOD_LALT, false},
      {SDL_SCANCODE_SPACE, KMOD_LALT, false},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(kit::detail::IsFullscreenKey(KeyEvent(c.scancode, true, c.mod).key), c.switches)
        << SDL_GetScancodeName(c.scancode) << " mod " << c.mod;
  }
}

// Whatever may have left the window without its picture asks for the last
// frame again, once; focus changes and moves do not.
TEST(WindowRepaint, UncoveredShownRestoredOrResizedWindowsAskOnce) {
  struct RepaintCase {
    Uint8 windowEvent;
    bool repaint;
  };
  const RepaintCase cases[] = {
      {SDL_WINDOWEVENT_EXPOSED, true},      {SDL_WINDOWEVENT_SHOWN, true},
      {SDL_WINDOWEVENT_RESTORED, true},     {SDL_WINDOWEVENT_MAXIMIZED, true},
      {SDL_WINDOWEVENT_SIZE_CHANGED, true}, {SDL_WINDOWEVENT_HIDDEN, false},
      {SDL_WINDOWEVENT_MINIMIZED, false},   {SDL_WINDOWEVENT_FOCUS_GAINED, false},
      {SDL_WINDOWEVENT_FOCUS_LOST, false},  {SDL_WINDOWEVENT_MOVED, false},
  };
  // Throws away a request left by an earlier test, which would otherwise be taken for the first
  // case's.
  kit::detail::TakeRepaintRequested();
  for (const RepaintCase& c : cases) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = c.windowEvent;
    // False even for events that ask for a repaint: noting the request does not use the event up.
    EXPECT_FALSE(kit::detail::HandleDisplayEvent(event)) << int(c.windowEvent);
    EXPECT_EQ(kit::detail::TakeRepaintRequested(), c.repaint) << int(c.windowEvent);
    EXPECT_FALSE(kit::detail::TakeRepaintRequested()) << int(c.windowEvent);
  }
}

// The switch keys go to the kit alone: the game's key table and any-key poll
// never see them, held or repeated, while every other key still reaches it.
class FullscreenKeyInputTest : public testsupport::HeadlessKitTest {
 protected:
  void SetUp() override {
    testsupport::HeadlessKitTest::SetUp();
    // Input is stopped and started again so that a test begins from fresh key state, not from keys
    // an earlier one left down.
    kit::detail::StopInput();
    kit::detail::StartInput();
  }

  static void Press(const std::vector<SDL_Event>& events) {
    // SDL copies the event into its queue and returns 1 when it was added; 0 would mean a filter
    // dropped it. The loop copies each event because SDL takes a pointer that is not const.
    for (SDL_Event event : events) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    ASSERT_EQ(ProcessMessage(), 0);
  }

  // Codes come out in ascending order, so the result can be compared with a plain list.
  static std::vector<int> KeysDown() {
    char keys[256] = {};
    EXPECT_EQ(GetHitKeyStateAll(keys), 0);
    std::vector<int> down;
    for (int code = 0; code < 256; ++code) {
      if (keys[code] != 0) down.push_back(code);
    }
    return down;
  }
};

// Indices into the game's 256-entry key table, not SDL scancodes: SDL's Return is 40, while Enter
// here is 28.
constexpr int AltCode = 0x38;
constexpr int EnterCode = 0x1C;

TEST_F(FullscreenKeyInputTest, F11NeverReachesTheGame) {
  Press({KeyEvent(SDL_SCANCODE_F11, true), KeyEvent(SDL_SCANCODE_F11, true, KMOD_NONE, 1),
         KeyEvent(SDL_SCANCODE_F11, true, KMOD_NONE, 1)});
  EXPECT_EQ(KeysDown(), std::vector<int>{});
  EXPECT_EQ(CheckHitKeyAll(7), 0);
  Press({KeyEvent(SDL_SCANCODE_F11, false)});
  EXPECT_EQ(KeysDown(), std::vector<int>{});
}

TEST_F(FullscreenKeyInputTest, AltEnterLeavesOnlyAltDown) {
  Press({KeyEvent(SDL_SCANCODE_LALT, true, KMOD_LALT),
         KeyEvent(SDL_SCANCODE_RETURN, true, KMOD_LALT),
         KeyEvent(SDL_SCANCODE_RETURN, true, KMOD_LALT, 1)});
  EXPECT_EQ(KeysDown(), std::vector<int>{AltCode});
  // Enter goes up while Alt still counts as held, then Alt itself; neither release may leave a key
  // down.
  Press({KeyEvent(SDL_SCANCODE_RETURN, false, KMOD_LALT), KeyEvent(SDL_SCANCODE_LALT, false)});
  EXPECT_EQ(KeysDown(), std::vector<int>{});
}

TEST_F(FullscreenKeyInputTest, EnterAloneIsAnOrdinaryKey) {
  Press({KeyEvent(SDL_SCANCODE_RETURN, true)});
  EXPECT_EQ(KeysDown(), std::vector<int>{EnterCode});
  EXPECT_NE(CheckHitKeyAll(1), 0);
  Press({KeyEvent(SDL_SCANCODE_RETURN, false)});
  EXPECT_EQ(KeysDown(), std::vector<int>{});
}

}  // namespace
