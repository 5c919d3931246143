/*
 * Checks how SDL input turns into the key table, the pad record, the any-key poll and the close
 * request that a game reads. The axis, hat and direction conversions are pure functions, tested
 * from tables without a fixture. The other tests restart the input state, push events into SDL's
 * queue and let ProcessMessage pump them before reading the result, so a push has to be followed
 * by a pump. Two tests pass events straight to HandleInputEvent instead, bypassing the queue. A
 * close request stays latched, so its test restarts the kit for each case.
 */
#include "kit/input/input_devices.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "kit/input/input_internal.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "testsupport/headless_kit.h"

namespace {

using kit::detail::PovCentred;

// ---- Pure conversions ------------------------------------------------------

TEST(PadAxis, RestingSticksReadZeroAndFullDeflectionReadsAThousand) {
  struct AxisCase {
    int raw;
    int scaled;
  };
  // Values up to 4000 either side of the centre must read 0. The negative range has one step more
  // than the positive, and -32768 must still stop at -1000, just like -32767.
  const AxisCase cases[] = {
      {0, 0},     {1500, 0},     {-1500, 0},      {4000, 0},
      {-4000, 0}, {32767, 1000}, {-32767, -1000}, {-32768, -1000},
  };
  for (const AxisCase& c : cases) EXPECT_EQ(kit::detail::ScaleAxis(c.raw), c.scaled) << c.raw;
}

TEST(PadAxis, GrowsSteadilyFromTheDeadZoneToTheEnd) {
  int previous = 0;
  // A step of 97 keeps the loop short. Spread evenly over the travel beyond 4000, it is worth
  // about 97 * 1000 / 28767 = 3.4 units, so the limit of 5 below leaves room for rounding but
  // catches a jump at the edge of the dead zone.
  for (int raw = 0; raw <= 32767; raw += 97) {
    int scaled = kit::detail::ScaleAxis(raw);
    EXPECT_GE(scaled, previous) << raw;
    EXPECT_LE(scaled - previous, 5) << "a jump at " << raw;
    EXPECT_EQ(kit::detail::ScaleAxis(-raw), -scaled) << raw;
    previous = scaled;
  }
  // Half deflection has to land near the middle of the scale, without fixing the exact size of the
  // dead zone.
  EXPECT_GT(kit::detail::ScaleAxis(16384), 300);
  EXPECT_LT(kit::detail::ScaleAxis(16384), 700);
}

TEST(PadHat, DirectionsGiveHundredthsOfADegreeClockwiseFromUp) {
  struct HatCase {
    Uint8 hat;
    unsigned int pov;
  };
  const HatCase cases[] = {
      {SDL_HAT_CENTERED, PovCentred},
      {SDL_HAT_UP, 0},
      {SDL_HAT_RIGHTUP, 4500},
      {SDL_HAT_RIGHT, 9000},
      {SDL_HAT_RIGHTDOWN, 13500},
      {SDL_HAT_DOWN, 18000},
      {SDL_HAT_LEFTDOWN, 22500},
      {SDL_HAT_LEFT, 27000},
      {SDL_HAT_LEFTUP, 31500},
      // Opposite directions cancel.
      {SDL_HAT_UP | SDL_HAT_DOWN, PovCentred},
      {SDL_HAT_LEFT | SDL_HAT_RIGHT, PovCentred},
      {SDL_HAT_UP | SDL_HAT_DOWN | SDL_HAT_RIGHT, 9000},
      {SDL_HAT_LEFT | SDL_HAT_RIGHT | SDL_HAT_DOWN, 18000},
  };
  for (const HatCase& c : cases) {
    // The braces turn the Uint8 into an int, which would otherwise be printed as a character.
    EXPECT_EQ(kit::detail::PovFromHat(c.hat), c.pov) << "hat " << int{c.hat};
  }
}

TEST(PadHat, DPadButtonsGiveTheSameDirections) {
  EXPECT_EQ(kit::detail::PovFromDirections(false, false, false, false), PovCentred);
  // The arguments run up, right, down, left, so this is up and right: 45 degrees, or 4500.
  EXPECT_EQ(kit::detail::PovFromDirections(true, true, false, false), 4500u);
  EXPECT_EQ(kit::detail::PovFromDirections(false, false, true, true), 22500u);
  EXPECT_EQ(kit::detail::PovFromDirections(true, false, false, true), 31500u);
}

// ---- The device source fed with SDL events --------------------------------

class DeviceInputTest : public testsupport::HeadlessKitTest {
 protected:
  void SetUp() override {
    testsupport::HeadlessKitTest::SetUp();
    // A fresh device state: nothing held, the window open.
    kit::detail::StopInput();
    kit::detail::StartInput();
  }

  // SDL_PushEvent returns 1 only when the event was queued; 0 means that a filter dropped it. A
  // failed assertion leaves just this helper, and the test carries on.
  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

  static void PushKey(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Only the scancode is filled in and the key symbol stays zero, so the kit has to identify
    // keys by physical position.
    event.key.keysym.scancode = scancode;
    Push(event);
  }

  static void PushMouseButton(Uint8 button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    Push(event);
  }

  static void PushWindowEvent(Uint8 windowEvent) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = windowEvent;
    Push(event);
  }

  static std::vector<int> KeysDown() {
    char keys[256];
    // Filling with 7 exposes entries that the call leaves unwritten, since only 0 and 1 are
    // accepted below.
    std::memset(keys, 7, sizeof keys);
    EXPECT_EQ(GetHitKeyStateAll(keys), 0);
    std::vector<int> down;
    for (int code = 0; code < 256; ++code) {
      EXPECT_TRUE(keys[code] == 0 || keys[code] == 1) << code;
      // Codes are collected in ascending order, so expected lists must be sorted by code and not
      // by the order of presses.
      if (keys[code] != 0) down.push_back(code);
    }
    return down;
  }
};

TEST_F(DeviceInputTest, HeldKeysShowInTheKeyTableUntilReleased) {
  EXPECT_EQ(KeysDown(), std::vector<int>{});
  PushKey(SDL_SCANCODE_W, true);
  PushKey(SDL_SCANCODE_RIGHT, true);
  ASSERT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(KeysDown(), (std::vector<int>{0x11, 0xCD}));

  PushKey(SDL_SCANCODE_W, false);
  PushKey(SDL_SCANCODE_KP_ENTER, true);
  ASSERT_EQ(ProcessMessage(), 0);
  // The right arrow is still held from the first round, so it stays beside the new key.
  EXPECT_EQ(KeysDown(), (std::vector<int>{0x9C, 0xCD}));

  PushKey(SDL_SCANCODE_RIGHT, false);
  PushKey(SDL_SCANCODE_KP_ENTER, false);
  ASSERT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(KeysDown(), std::vector<int>{});
}

TEST_F(DeviceInputTest, OneCodeStaysDownWhileEitherOfItsKeysIsHeld) {
  // Both keys share code 0x2B. With one released and the other still held, the code must stay
  // down, so the state has to be kept per key and not per code.
  PushKey(SDL_SCANCODE_BACKSLASH, true);
  PushKey(SDL_SCANCODE_NONUSHASH, true);
  PushKey(SDL_SCANCODE_BACKSLASH, false);
  ASSERT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(KeysDown(), std::vector<int>{0x2B});
}

TEST_F(DeviceInputTest, LosingTheFocusReleasesEverything) {
  PushKey(SDL_SCANCODE_A, true);
  PushMouseButton(SDL_BUTTON_LEFT, true);
  ASSERT_EQ(ProcessMessage(), 0);
  // Makes sure that something is held, or the checks after the focus loss would pass for nothing.
  ASSERT_NE(CheckHitKeyAll(7), 0);
  // The event goes in directly and no pump follows, so the release must happen while it is
  // handled. No key-up or button-up event is sent.
  kit::detail::HandleInputEvent([] {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return event;
  }());
  EXPECT_EQ(KeysDown(), std::vector<int>{});
  EXPECT_EQ(CheckHitKeyAll(7), 0);
}

TEST_F(DeviceInputTest, AnyKeyPollSeesKeysButNotLockingKeys) {
  // The argument is a mask: 1 for keys, 2 for pads, 4 for the mouse, and 7 for all three.
  EXPECT_EQ(CheckHitKeyAll(7), 0);
  const SDL_Scancode lockingKeys[] = {SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_INTERNATIONAL2,
                                      SDL_SCANCODE_LANG5};
  for (SDL_Scancode key : lockingKeys) PushKey(key, true);
  ASSERT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(CheckHitKeyAll(7), 0);

  // The locking keys are never released, so each zero after an ordinary key goes up also shows
  // that they are still ignored.
  const SDL_Scancode ordinaryKeys[] = {SDL_SCANCODE_SPACE, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_F12,
                                       SDL_SCANCODE_KP_3};
  for (SDL_Scancode key : ordinaryKeys) {
    PushKey(key, true);
    ASSERT_EQ(ProcessMessage(), 0);
    EXPECT_NE(CheckHitKeyAll(7), 0) << SDL_GetScancodeName(key);
    EXPECT_NE(CheckHitKeyAll(1), 0) << SDL_GetScancodeName(key);
    // Asked about pads and the mouse only, a key does not count.
    EXPECT_EQ(CheckHitKeyAll(2 | 4), 0) << SDL_GetScancodeName(key);
    PushKey(key, false);
    ASSERT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(CheckHitKeyAll(7), 0) << SDL_GetScancodeName(key);
  }
}

TEST_F(DeviceInputTest, MouseButtonsCountOnlyWithTheCursorInTheWindow) {
  PushMouseButton(SDL_BUTTON_LEFT, true);
  ASSERT_EQ(ProcessMessage(), 0);
  EXPECT_NE(CheckHitKeyAll(7), 0);
  EXPECT_NE(CheckHitKeyAll(4), 0);
  EXPECT_EQ(CheckHitKeyAll(1), 0);

  // The button stays held while the cursor is away. It stops counting on leaving and counts again
  // on return, with no new press.
  PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
  ASSERT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(CheckHitKeyAll(7), 0);

  PushWindowEvent(SDL_WINDOWEVENT_ENTER);
  ASSERT_EQ(ProcessMessage(), 0);
  EXPECT_NE(CheckHitKeyAll(7), 0);

  PushMouseButton(SDL_BUTTON_LEFT, false);
  ASSERT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(CheckHitKeyAll(7), 0);
}

TEST_F(DeviceInputTest, WithoutAPadTheRecordIsEmpty) {
  if (kit::detail::ConnectedPadCount() > 0) GTEST_SKIP() << "a pad is connected";
  DINPUT_JOYSTATE state;
  // The 0x55 pattern makes sure that the call fills the whole record even though it returns -1; a
  // field left alone would fail the byte comparison.
  std::memset(&state, 0x55, sizeof state);
  EXPECT_EQ(GetJoypadDirectInputState(DX_INPUT_PAD1, &state), -1);
  DINPUT_JOYSTATE empty{};
  // The empty record is zero except for the hats, where 0 would mean up, so centred needs a value
  // of its own.
  for (unsigned int& pov : empty.POV) pov = 0xFFFFFFFFu;
  EXPECT_EQ(std::memcmp(&state, &empty, sizeof state), 0);

  // The device source itself, not only the kit call, leaves the empty record.
  std::memset(&state, 0x55, sizeof state);
  EXPECT_EQ(kit::DeviceInput().ReadJoypad(state), -1);
  EXPECT_EQ(std::memcmp(&state, &empty, sizeof state), 0);
  EXPECT_EQ(CheckHitKeyAll(2), 0);
}

TEST_F(DeviceInputTest, PadEventsForUnknownDevicesAreHarmless) {
  SDL_Event event{};
  event.type = SDL_JOYDEVICEADDED;
  // For an added device SDL gives an index into the current list, while for a removed one it gives
  // an instance id. Neither number belongs to a connected device here.
  event.jdevice.which = 99;
  kit::detail::HandleInputEvent(event);
  event.type = SDL_CONTROLLERDEVICEREMOVED;
  event.cdevice.which = 12345;
  kit::detail::HandleInputEvent(event);
  DINPUT_JOYSTATE state;
  if (kit::detail::ConnectedPadCount() == 0) {
    EXPECT_EQ(GetJoypadDirectInputState(DX_INPUT_PAD1, &state), -1);
  }
}

struct CloseCase {
  const char* name;
  SDL_Event event;
};

TEST_F(DeviceInputTest, QuitOrWindowCloseLatchesTheCloseRequest) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event windowClose{};
  windowClose.type = SDL_WINDOWEVENT;
  windowClose.window.event = SDL_WINDOWEVENT_CLOSE;
  const CloseCase cases[] = {{"quit", quit}, {"window close", windowClose}};
  for (const CloseCase& c : cases) {
    // Without a restart, the request latched by the first case would still be set when the second
    // checks that none is pending.
    testsupport::RestartHeadlessKit();
    EXPECT_FALSE(kit::DeviceInput().ReadCloseRequested()) << c.name;
    ASSERT_EQ(ProcessMessage(), 0) << c.name;
    Push(c.event);
    EXPECT_EQ(ProcessMessage(), -1) << c.name;
    // Nothing later takes it back.
    PushKey(SDL_SCANCODE_A, true);
    EXPECT_EQ(ProcessMessage(), -1) << c.name;
    EXPECT_TRUE(kit::DeviceInput().ReadCloseRequested()) << c.name;
  }
  // Clears the request that the last case left latched.
  testsupport::RestartHeadlessKit();
}

}  // namespace
