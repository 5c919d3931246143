// The game kit: window, drawing, text, 3-D models, sound, input and chance.
//
// This is the only door from the game to the platform. Every operation takes
// plain values and integer handles; an invalid handle makes any call do nothing
// and return -1. Coordinates are 640 x 480 screen pixels, origin top-left.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

// The size of the picture the game draws; the window shows it scaled.
inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 480;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// ---- Program and window -------------------------------------------------

int ChangeWindowMode(int windowed);
int SetMainWindowText(const char* text);
// Starts the kit: window (or a headless target), renderer, sound, input.
// Returns 0, or -1 when no window or renderer can be made.
int DxLib_Init();
int DxLib_End();
// 0 while the program may go on; -1 from the moment the window is closed or
// quit is asked, and on every later call.
int ProcessMessage();
int WaitTimer(int milliseconds);

// ---- Screens and 2-D drawing --------------------------------------------

inline constexpr int DX_SCREEN_BACK = -2;

inline constexpr int DX_BLENDMODE_NOBLEND = 0;
inline constexpr int DX_BLENDMODE_ALPHA = 1;
inline constexpr int DX_BLENDMODE_ADD = 2;
inline constexpr int DX_BLENDMODE_INVSRC = 10;  // source colours inverted, then alpha-blended

// Selects the drawing target (an image from MakeScreen, or DX_SCREEN_BACK).
// Also puts the 3-D camera back in its default place for a 640 x 480 target.
int SetDrawScreen(int screen);
int ClearDrawScreen();
// Presents the back buffer, then waits so that the game runs at 60 frames a second.
int ScreenFlip();
// An off-screen image; with useAlpha it has an alpha channel and starts transparent.
int MakeScreen(int width, int height, int useAlpha);

int LoadGraph(const char* path, int notUse3D = FALSE);
// Cuts a sheet into xSize x ySize cells, row by row, and stores the first
// allNum handles in handles[]. Each handle is -1 when the sheet cannot be loaded.
int LoadDivGraph(const char* path, int allNum, int xNum, int yNum, int xSize, int ySize,
                 int* handles, int notUse3D = FALSE);
int DeleteGraph(int handle);
int GetGraphSize(int handle, int* width, int* height);

int DrawGraph(int x, int y, int handle, int transFlag);
// Centre (x, y), uniform scale, angle in radians clockwise on screen.
int DrawRotaGraph(int x, int y, double scale, double angle, int handle, int transFlag,
                  int turnFlag = FALSE);
int DrawExtendGraph(int x1, int y1, int x2, int y2, int handle, int transFlag);
int DrawPixel(int x, int y, unsigned int colour);
// A rectangle from (x1, y1) up to but not including (x2, y2).
int DrawBox(int x1, int y1, int x2, int y2, unsigned int colour, int fillFlag);

int SetDrawBlendMode(int blendMode, int blendParam);
// Later image drawing multiplies the image's channels by value / 255.
int SetDrawBright(int red, int green, int blue);
unsigned int GetColor(int red, int green, int blue);

// ---- Text (one monospace font, 16-pixel line) ---------------------------

int DrawFormatString(int x, int y, unsigned int colour, const char* format, ...);
int GetDrawStringWidth(const char* text, int length, int verticalFlag = FALSE);

// ---- 3-D ----------------------------------------------------------------
//
// The default camera for a 640 x 480 target: eye at (320, 240, -415.692) looking
// along +z with y up and a 60 degree vertical field of view, so the point
// (x, y, 0) lands on pixel (x, 480 - y), one unit per pixel.

struct VECTOR {
  float x;
  float y;
  float z;
};

inline VECTOR VGet(float x, float y, float z) { return VECTOR{x, y, z}; }

// DirectX X (text or binary) and Metasequoia MQO (text) models.
int MV1LoadModel(const char* path);
// A second handle on the same model data with its own placement and settings.
int MV1DuplicateModel(int handle);
int MV1DeleteModel(int handle);
int MV1SetWireFrameDrawFlag(int handle, int flag);
int MV1SetUseZBuffer(int handle, int flag);
int MV1SetScale(int handle, VECTOR scale);
int MV1SetPosition(int handle, VECTOR position);
// Radians about x, then y, then z.
int MV1SetRotationXYZ(int handle, VECTOR rotation);
int MV1DrawModel(int handle);

// An image facing the camera; size is its width in world units, (cx, cy) the
// point of the image (0..1) that sits at position.
int DrawBillboard3D(VECTOR position, float cx, float cy, float size, float angle, int handle,
                    int transFlag, int turnFlag = FALSE);
int SetFogEnable(int flag);
int SetFogColor(int red, int green, int blue);
// Linear fog by distance from the eye along the view direction.
int SetFogStartEnd(float start, float end);

// ---- Sound --------------------------------------------------------------

inline constexpr int DX_PLAYTYPE_BACK = 1;
inline constexpr int DX_PLAYTYPE_LOOP = 3;

// WAV or MP3, with bufferNum play buffers used in turn. A WAV is decoded into
// memory; an MP3 at the mixer's rate is decoded as it plays from its file,
// which stays open (the file loaded is the one that plays) until the kit ends.
int LoadSoundMem(const char* path, int bufferNum = 3, int unionHandle = -1);
// 0 is silence; 1..255 is a gain of 50 * log10(volume / 255) dB, never below -100 dB.
int ChangeVolumeSoundMem(int volume, int handle);
int PlaySoundMem(int handle, int playType, int topPositionFlag = TRUE);

// ---- Input --------------------------------------------------------------

inline constexpr int DX_INPUT_PAD1 = 1;

// A stick pushed all the way: the axes of DINPUT_JOYSTATE run from minus
// this to this, and the game's controls count in the same unit.
inline constexpr int FullStickDeflection = 1000;

// The DirectInput joystick state layout: axes -FullStickDeflection..
// FullStickDeflection, POV in hundredths of a degree clockwise from up
// (0xFFFFFFFF when centred), 32 buttons.
struct DINPUT_JOYSTATE {
  int X;
  int Y;
  int Z;
  int Rx;
  int Ry;
  int Rz;
  int Slider[2];
  unsigned int POV[4];
  unsigned char Buttons[32];
};

// Fills state for the pad; with no such pad returns -1 and the empty record.
int GetJoypadDirectInputState(int inputType, DINPUT_JOYSTATE* state);
// 256 entries indexed by DirectInput key code: 1 while the key is down.
int GetHitKeyStateAll(char* keyStateBuf);
// Nonzero while any key, pad button or direction, or mouse button is down.
int CheckHitKeyAll(int checkType = 7);
int SetUseDirectInputFlag(int flag);

// DirectInput key codes.
inline constexpr int KEY_INPUT_ESCAPE = 0x01;
inline constexpr int KEY_INPUT_W = 0x11;
inline constexpr int KEY_INPUT_P = 0x19;
inline constexpr int KEY_INPUT_RETURN = 0x1C;
inline constexpr int KEY_INPUT_A = 0x1E;
inline constexpr int KEY_INPUT_S = 0x1F;
inline constexpr int KEY_INPUT_D = 0x20;
inline constexpr int KEY_INPUT_SPACE = 0x39;
inline constexpr int KEY_INPUT_UP = 0xC8;
inline constexpr int KEY_INPUT_LEFT = 0xCB;
inline constexpr int KEY_INPUT_RIGHT = 0xCD;
inline constexpr int KEY_INPUT_DOWN = 0xD0;

// ---- The player's files -------------------------------------------------

// Saves text as the whole of the file at path (settings, best scores) without
// losing or changing what the player owns:
// - a symbolic link is followed and the file it leads to is saved (made when
//   missing); the link stays as it is;
// - a file that exists but cannot be both read and written is left alone;
// - the text goes to a new file beside the old one, named after it and this
//   process, which is synced, given the old file's permission bits and owner
//   and renamed over it, so a crash or a full disk leaves the old file whole;
// - where no such file can be made because the folder is not ours to write,
//   where the new file could not belong to the old one's owner, and for a file
//   with other hard links (which must all see the new text), the file is
//   rewritten in place and synced; if that write fails, the old text is put
//   back;
// - the new files of earlier saves of the same file that never got renamed
//   because their game crashed (named after the file and a process that has
//   ended, regular files, beside the file) are removed.
// Returns 0 once the text is on disk, -1 when nothing was saved.
int SaveTextFile(const char* path, const std::string& text);

// The regular file at path (a symbolic link to one is followed), open for
// reading. Null when there is none or it cannot be read, and for anything
// that is not a regular file (a named pipe, a device, a folder): it is never
// opened to be read, so nothing waits on it. size, when given, gets the
// file's size in bytes.
std::unique_ptr<std::istream> OpenRegularFile(const char* path, uint64_t* size = nullptr);

// ---- Chance -------------------------------------------------------------

// A uniform integer from 0 to max inclusive. Seeded from the clock at start-up.
int GetRand(int max);
// Sets the seed, so that a run can be reproduced.
int SRand(int seed);
