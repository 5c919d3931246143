/*
 * Checks the mapping from SDL scancodes to DirectInput key codes from several sides: known values,
 * runs of neighbouring keys, coverage of a full board, uniqueness, and input outside the scancode
 * range. The tests share no state and work only through DirectInputKeyCode, where 0 means that a
 * key has no code. The coverage and uniqueness tests lean on that 0: one forbids it for board
 * keys, the other skips it.
 */
#include "kit/input/keycodes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using kit::detail::DirectInputKeyCode;

struct KeyCase {
  SDL_Scancode scancode;
  int code;
};

TEST(KeyCodeTable, GameAndCommonKeysHaveTheirDirectInputCodes) {
  // Several pairs differ only in the top bit, so a table that lost it would mix them up: left Ctrl
  // is 0x1D and right Ctrl 0x9D, Return 0x1C and keypad Enter 0x9C, slash 0x35 and keypad divide
  // 0xB5.
  const KeyCase cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01},      {SDL_SCANCODE_RETURN, 0x1C},
      {SDL_SCANCODE_SPACE, 0x39},       {SDL_SCANCODE_W, 0x11},
      {SDL_SCANCODE_A, 0x1E},           {SDL_SCANCODE_S, 0x1F},
      {SDL_SCANCODE_D, 0x20},           {SDL_SCANCODE_UP, 0xC8},
      {SDL_SCANCODE_LEFT, 0xCB},        {SDL_SCANCODE_RIGHT, 0xCD},
      {SDL_SCANCODE_DOWN, 0xD0},        {SDL_SCANCODE_F1, 0x3B},
      {SDL_SCANCODE_F10, 0x44},         {SDL_SCANCODE_F11, 0x57},
      {SDL_SCANCODE_F12, 0x58},         {SDL_SCANCODE_LSHIFT, 0x2A},
      {SDL_SCANCODE_RSHIFT, 0x36},      {SDL_SCANCODE_LCTRL, 0x1D},
      {SDL_SCANCODE_RCTRL, 0x9D},       {SDL_SCANCODE_LALT, 0x38},
      {SDL_SCANCODE_RALT, 0xB8},        {SDL_SCANCODE_TAB, 0x0F},
      {SDL_SCANCODE_BACKSPACE, 0x0E},   {SDL_SCANCODE_CAPSLOCK, 0x3A},
      {SDL_SCANCODE_HOME, 0xC7},        {SDL_SCANCODE_END, 0xCF},
      {SDL_SCANCODE_PAGEUP, 0xC9},      {SDL_SCANCODE_PAGEDOWN, 0xD1},
      {SDL_SCANCODE_INSERT, 0xD2},      {SDL_SCANCODE_DELETE, 0xD3},
      {SDL_SCANCODE_KP_0, 0x52},        {SDL_SCANCODE_KP_5, 0x4C},
      {SDL_SCANCODE_KP_9, 0x49},        {SDL_SCANCODE_KP_ENTER, 0x9C},
      {SDL_SCANCODE_KP_DIVIDE, 0xB5},   {SDL_SCANCODE_KP_MULTIPLY, 0x37},
      {SDL_SCANCODE_KP_MINUS, 0x4A},    {SDL_SCANCODE_KP_PLUS, 0x4E},
      {SDL_SCANCODE_KP_PERIOD, 0x53},   {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
      {SDL_SCANCODE_MINUS, 0x0C},       {SDL_SCANCODE_EQUALS, 0x0D},
      {SDL_SCANCODE_GRAVE, 0x29},       {SDL_SCANCODE_SLASH, 0x35},
      {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_PAUSE, 0xC5},
      {SDL_SCANCODE_LGUI, 0xDB},        {SDL_SCANCODE_APPLICATION, 0xDD},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(DirectInputKeyCode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
  }
}

// DirectInput numbers the letters along the rows of the board.
TEST(KeyCodeTable, LettersFollowTheRowsOfTheBoard) {
  struct Row {
    const char* letters;
    int firstCode;
  };
  const Row rows[] = {{"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};
  int lettersSeen = 0;
  for (const Row& row : rows) {
    for (int i = 0; row.letters[i] != '\0'; ++i) {
      // SDL numbers the letters alphabetically, so 'Q' is SDL_SCANCODE_A + 16, while its expected
      // code is the first of its row, 0x10.
      auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (row.letters[i] - 'A'));
      EXPECT_EQ(DirectInputKeyCode(scancode), row.firstCode + i) << row.letters[i];
      ++lettersSeen;
    }
  }
  // 10 + 9 + 7 letters; a letter dropped from the row strings would otherwise go untested
  // unnoticed.
  EXPECT_EQ(lettersSeen, 26);
  // The digit row runs 1..9, then 0.
  for (int i = 0; i < 10; ++i) {
    // SDL also puts 0 after 9, so i = 9 is the 0 key with code 0x0B.
    auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i);
    EXPECT_EQ(DirectInputKeyCode(scancode), 0x02 + i) << SDL_GetScancodeName(scancode);
  }
}

TEST(KeyCodeTable, EveryKeyOfAStandardBoardIsMapped) {
  std::vector<SDL_Scancode> keys;
  for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_KP_PERIOD; ++s) keys.push_back(SDL_Scancode(s));
  for (int s = SDL_SCANCODE_LCTRL; s <= SDL_SCANCODE_RGUI; ++s) keys.push_back(SDL_Scancode(s));
  keys.push_back(SDL_SCANCODE_NONUSBACKSLASH);
  keys.push_back(SDL_SCANCODE_APPLICATION);
  for (SDL_Scancode scancode : keys) {
    int code = DirectInputKeyCode(scancode);
    // A DirectInput keyboard state has 256 entries, so a usable code must stay below that.
    EXPECT_TRUE(code > 0 && code < 256) << SDL_GetScancodeName(scancode) << " gives " << code;
  }
}

TEST(KeyCodeTable, NoTwoKeysShareACodeExceptTheIsoHashKey) {
  std::map<int, std::vector<SDL_Scancode>> keysByCode;
  // Ascending scancodes fix the order inside each list, which the exact comparison for 0x2B below
  // depends on.
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    int code = DirectInputKeyCode(SDL_Scancode(s));
    if (code != 0) keysByCode[code].push_back(SDL_Scancode(s));
  }
  for (const auto& [code, keys] : keysByCode) {
    if (code == 0x2B) {
      // The key left of Enter on ISO boards is the backslash key of ANSI boards.
      EXPECT_EQ(keys, (std::vector<SDL_Scancode>{SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH}));
      continue;
    }
    std::string names;
    for (SDL_Scancode key : keys) names += std::string(SDL_GetScancodeName(key)) + " ";
    EXPECT_EQ(keys.size(), 1u) << "code " << code << ": " << names;
  }
}

TEST(KeyCodeTable, OutOfRangeScancodesHaveNoCode) {
  // Scancode 0 lies inside the range but names no key; the next two lie just past either end, so
  // the range must be checked before any lookup.
  EXPECT_EQ(DirectInputKeyCode(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(DirectInputKeyCode(static_cast<SDL_Scancode>(-1)), 0);
  EXPECT_EQ(DirectInputKeyCode(SDL_NUM_SCANCODES), 0);
}

}  // namespace
