// Controls of the kit for the shell, replays, tests and tools: they let a
// caller feed the input, switch off pacing, run without a display, read back
// what was drawn, load ahead and talk to the page around the game. The game
// folders never include this (scripts/check-includes.sh holds them to it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace kit {

// Everything the game reads from its devices passes through one source.
// The kit's own source reads the real keyboard, pad, mouse and window; a test
// or a replay installs its own, and a recorder can wrap the device source.
struct InputSource {
  virtual ~InputSource() = default;
  // The first pad: 0 and a filled record, or -1 and the empty record.
  virtual int ReadJoypad(DINPUT_JOYSTATE& state) = 0;
  // 256 entries by DirectInput key code, 1 while down.
  virtual void ReadKeys(char keys[256]) = 0;
  // The any-key poll of CheckHitKeyAll.
  virtual int ReadAnyKey(int checkType) = 0;
  // Asked by every ProcessMessage: true once the window has been closed.
  virtual bool ReadCloseRequested() = 0;
};

// The source that reads the real devices (and the real window's close).
InputSource& DeviceInput();
// Installs a source; nullptr puts the devices back.
void SetInputSource(InputSource* source);

// The empty pad record: all zero, the four POV entries centred.
DINPUT_JOYSTATE EmptyJoypadState();

// With pacing off, ScreenFlip and WaitTimer return at once.
void SetFramePacing(bool on);

// The steady clock the pacing reads and sleeps on, in nanoseconds. A test
// installs its own to check the deadlines without waiting; nullptr puts the
// system's monotonic clock back. Either way the frame clock starts afresh.
struct FrameClock {
  int64_t (*now)();
  void (*sleepUntil)(int64_t deadline);
};
void SetFrameClock(const FrameClock* clock);

// Start-up options; set them before DxLib_Init.
struct StartOptions {
  bool headless = false;  // no window: render into memory only
  bool silent = false;    // no sound device, even when one exists
};
void SetStartOptions(const StartOptions& options);

// Reads and decodes these asset files (images, models with their textures,
// sounds) on a thread of their own, in this order, so that the LoadGraph,
// LoadDivGraph, MV1LoadModel and LoadSoundMem calls that later ask for them
// find them ready; such a call waits for a file the thread has not finished.
// Every load gives what it would have given without this, failures included.
// It may be called before DxLib_Init, to decode while the kit starts, but a WAV
// is decoded ahead only when listed on a started kit (with the mixer open);
// before, only its file is read. An MP3 is left to LoadSoundMem, which opens
// it to play it from the file. DxLib_End stops the thread and drops what no
// load has taken.
void PreloadAssets(const std::vector<std::string>& paths);

// Off, the 2-D drawing calls (images and clearing the screen) check their
// arguments and give the results they would give, but change no pixel: for
// a run played only for its outcome, as the best-scores board's verifier
// plays one. On by default.
void SetDrawPixels(bool on);

// The player's choice of whole-number enlargement only (sharp nearest
// neighbour, black borders) over filling the window. Off by default.
void SetPixelPerfect(bool on);

// The back buffer as it stands, 0xAARRGGBB.
uint32_t ReadBackBufferPixel(int x, int y);
// Writes the back buffer to a PNG; false when it cannot be written.
bool SaveBackBufferPng(const char* path);

// The kit's older ways, kept so that tools can measure against them: images
// and text drawn through SDL's renderer, MP3s decoded whole when they load.
void UseSdlBlitter(bool use);
void DecodeMp3sWhole(bool whole);

// What the mixer sent to the sound output since the last call: its loudest
// sample (0 to 32768) and over how many mixer periods. The silent output mixes
// too, so a test hears what a player would.
struct OutputLevel {
  int peak = 0;
  int64_t periods = 0;
};
OutputLevel TakeOutputLevel();

// Counts of the frames presented and of the sound plays, for tests and tools.
int64_t PresentedFrameCount();

// Called by every ScreenFlip with the finished picture still in the back
// buffer, before it is presented, with the number the frame will have (the
// PresentedFrameCount after it). An empty function removes it.
void SetFrameWatcher(std::function<void(int64_t frame)> watcher);

// True in the browser build.
bool RunsInBrowser();
// In the browser, hands a finished run's replay file and its score to the
// page, which offers the run to the player to save and tells the score;
// elsewhere it does nothing. (The page's side: shell/web/page_hooks.js.)
void OfferRunToPage(const std::string& replayBytes, int32_t score);

// What the game shows, told to the page around it (its Pause button reads
// Resume while paused, a hidden tab pauses play); elsewhere nothing.
enum class PlayState { StartScreen, Playing, Paused };
void ShowPlayStateToPage(PlayState state);

// Called from ProcessMessage when the page has changed the player's settings
// (config.ini), so that the game applies them at once; an empty function
// removes it. Never called outside the browser.
void SetPageSettingsWatcher(std::function<void()> watcher);

// Where the page's touch sticks land in the first pad's record: the aim on
// the two axes and the pause on the button (counted from 1) that the
// player's key.ini reads them from. Until set, touch only moves.
struct TouchBindings {
  int pauseButton = 0;
  int DINPUT_JOYSTATE::*aimX = nullptr;
  int DINPUT_JOYSTATE::*aimY = nullptr;
};
void SetTouchBindings(const TouchBindings& bindings);

}  // namespace kit
