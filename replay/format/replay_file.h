// The replay file: what a run read at start-up and from its devices, in order.
// docs/replay-format.md describes the bytes.
//
// Writing: fill a ReplayHeader, start a ReplayEncoder with it, add each read
// as the game makes it, then FinishReplay. Reading: LoadReplay checks the
// whole file (header, every record, end mark and file checksum) before a
// ReplayDecoder hands the reads out one by one.
//
// This part knows nothing of the game: the board reads replays with it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

// The most of a settings file a replay holds.
inline constexpr uint64_t MaxSettingsFileBytes = 1 << 20;

// A settings file as the run found it: its bytes, or its absence.
struct SettingsFileCopy {
  bool present = false;
  std::string bytes;
};

// Version 2 added the P key as a pause key: in a run recorded before it, a
// press of P did nothing and must do nothing when the run is played back.
// Version 3 runs play with the portable arithmetic, the same on every build,
// and a close at the start screen ends the game on the run as it finished.
// Runs recorded before it played with the desktop's C library and went on
// through the start screen; they are played back so, on the desktop only.
inline constexpr uint32_t ReplayFormatVersion = 3;
inline constexpr uint32_t FirstVersionWithPauseKey = 2;
inline constexpr uint32_t FirstVersionWithPortableArithmetic = 3;

// The pad read as the game got it, field by field as the kit's joystick state
// (axes -1000..1000, POV in hundredths of a degree or 0xFFFFFFFF centred).
struct PadState {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Z = 0;
  int32_t Rx = 0;
  int32_t Ry = 0;
  int32_t Rz = 0;
  int32_t Slider[2] = {};
  uint32_t POV[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  unsigned char Buttons[32] = {};
};

struct ReplayHeader {
  // The version the replay is written in, or was when it is read.
  uint32_t formatVersion = ReplayFormatVersion;
  int32_t seed = 0;
  // A check value of the play state follows every this many window polls.
  uint32_t checkInterval = 60;
  SettingsFileCopy keyIni;
  SettingsFileCopy configIni;
  SettingsFileCopy scoreIni;
};

enum class ReplayRecordKind : uint8_t {
  Joypad = 1,
  Keys = 2,
  AnyKey = 3,
  WindowOpen = 4,    // a close poll that found the window open
  WindowClosed = 5,  // a close poll that found the window closed
  Check = 6,
  End = 7,
};

// Encodes each read as the change from the previous read of its kind.
struct ReplayEncoder {
  std::string bytes;
  int32_t padResult = -1;
  PadState pad;
  char keys[256] = {};
};

void StartReplay(ReplayEncoder& encoder, const ReplayHeader& header);
void AddJoypadRead(ReplayEncoder& encoder, int32_t result, const PadState& state);
void AddKeysRead(ReplayEncoder& encoder, const char keys[256]);
void AddAnyKeyRead(ReplayEncoder& encoder, int32_t checkType, int32_t result);
void AddClosePoll(ReplayEncoder& encoder, bool closed);
void AddCheck(ReplayEncoder& encoder, uint64_t check);
// Appends the end mark and the file checksum; the bytes are then complete.
void FinishReplay(ReplayEncoder& encoder);

// One record as decoded; Joypad and Keys leave their values in the decoder.
struct ReplayRecord {
  ReplayRecordKind kind = ReplayRecordKind::End;
  int32_t checkType = 0;  // AnyKey
  int32_t result = 0;     // AnyKey
  uint64_t check = 0;     // Check
};

struct ReplayDecoder {
  const std::string* bytes = nullptr;
  size_t position = 0;
  int32_t padResult = -1;
  PadState pad;
  char keys[256] = {};
};

// A file read whole and checked; the records start at recordsStart.
struct LoadedReplay {
  ReplayHeader header;
  std::string bytes;
  size_t recordsStart = 0;
};

// False with a message for the player when the file cannot be read or is not
// a whole, undamaged replay. in holds the file named path, of size bytes
// (LoadReplay, replay/replay_files.h, opens it).
bool ReadReplay(std::istream& in, uint64_t size, const std::string& path, LoadedReplay& replay,
                std::string& error);
// The same checks on bytes already in memory.
bool ParseReplay(std::string bytes, LoadedReplay& replay, std::string& error);

// True when the replay is in the version of the rules that the board plays,
// ReplayFormatVersion; otherwise false with the reason for the sender. The
// board's admission and its verifier ask the same question with it.
bool CheckBoardPlaysVersion(const ReplayHeader& header, std::string& reason);

void StartDecoding(ReplayDecoder& decoder, const LoadedReplay& replay);
// The next record; false with a message when the bytes do not hold one.
bool DecodeNextRecord(ReplayDecoder& decoder, ReplayRecord& record, std::string& error);

const char* ReplayRecordName(ReplayRecordKind kind);
