// The replay file, the recording and playback sources, and the command line.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "rules/damage.h"
#include "shell/replay_file.h"
#include "shell/replay_sources.h"
#include "shell/run_options.h"
#include "testsupport/scripted_input.h"

namespace {

using testsupport::ScriptedInput;

// ---- Command line --------------------------------------------------------

struct OptionsCase {
  std::vector<const char*> arguments;  // after the program name
  bool valid;
  RunMode mode;
  const char* file;
  bool fast;
};

TEST(RunOptions, ParsesTheCommandsAndRejectsEverythingElse) {
  const OptionsCase cases[] = {
      {{}, true, RunMode::Play, "", false},
      {{"--record", "a.rp"}, true, RunMode::Record, "a.rp", false},
      {{"--replay", "b.rp"}, true, RunMode::Replay, "b.rp", false},
      {{"--replay", "b.rp", "--fast"}, true, RunMode::Replay, "b.rp", true},
      {{"--fast", "--replay", "b.rp"}, true, RunMode::Replay, "b.rp", true},
      {{"--replay", "--fast"}, true, RunMode::Replay, "--fast", false},
      {{"--fast"}, false, RunMode::Play, "", false},
      {{"--record", "a.rp", "--fast"}, false, RunMode::Play, "", false},
      {{"--record"}, false, RunMode::Play, "", false},
      {{"--replay", ""}, false, RunMode::Play, "", false},
      {{"--replay", "a", "--replay", "b"}, false, RunMode::Play, "", false},
      {{"--replay", "a", "--record", "b"}, false, RunMode::Play, "", false},
      {{"--replay", "a", "--fast", "--fast"}, false, RunMode::Play, "", false},
      {{"--help"}, true, RunMode::Help, "", false},
      {{"-h"}, true, RunMode::Help, "", false},
      {{"--version"}, true, RunMode::Version, "", false},
      {{"--replay", "b.rp", "--help"}, true, RunMode::Help, "", false},
      {{"--replay", "--help"}, true, RunMode::Replay, "--help", false},
      {{"--bogus", "--help"}, false, RunMode::Play, "", false},
      {{"game.rp"}, false, RunMode::Play, "", false},
  };
  for (const OptionsCase& c : cases) {
    std::vector<const char*> argv = {"ferrow"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string(" '") + argument + "'";
    SCOPED_TRACE("ferrow" + shown);
    const auto options = ParseRunOptions(static_cast<int>(argv.size()), argv.data());
    ASSERT_EQ(options.has_value(), c.valid);
    if (!options) continue;
    EXPECT_EQ(options->mode, c.mode);
    EXPECT_EQ(options->file, c.file);
    EXPECT_EQ(options->fast, c.fast);
  }
}

TEST(RunOptions, PixelPerfectGoesWithEveryCommandOnce) {
  struct PixelCase {
    std::vector<const char*> arguments;
    bool valid;
    RunMode mode;
  };
  const PixelCase cases[] = {
      {{"--pixel-perfect"}, true, RunMode::Play},
      {{"--pixel-perfect", "--record", "a.rp"}, true, RunMode::Record},
      {{"--replay", "b.rp", "--pixel-perfect", "--fast"}, true, RunMode::Replay},
      {{"--pixel-perfect", "--pixel-perfect"}, false, RunMode::Play},
      {{"--pixel-perfect", "--fast"}, false, RunMode::Play},
  };
  for (const PixelCase& c : cases) {
    std::vector<const char*> argv = {"ferrow"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const auto options = ParseRunOptions(static_cast<int>(argv.size()), argv.data());
    ASSERT_EQ(options.has_value(), c.valid) << c.arguments.size() << " arguments";
    if (!options) continue;
    EXPECT_EQ(options->mode, c.mode);
    EXPECT_TRUE(options->pixelPerfect);
  }
  const char* plain[] = {"ferrow"};
  EXPECT_FALSE(ParseRunOptions(1, plain)->pixelPerfect);
}

// ---- File ----------------------------------------------------------------

ReplayHeader SampleHeader() {
  ReplayHeader header;
  header.seed = INT32_MIN;
  header.checkInterval = 3;
  header.keyIni = {true, std::string("PAUSE=7\0\xff", 9)};
  header.configIni = {false, ""};
  header.scoreIni = {true, ""};
  return header;
}

DINPUT_JOYSTATE ExtremePad() {
  DINPUT_JOYSTATE pad = kit::EmptyJoypadState();
  pad.X = INT_MIN;
  pad.Rz = INT_MAX;
  pad.Slider[1] = -1;
  pad.POV[0] = 0;
  pad.POV[3] = 0xFFFFFFFEu;
  pad.Buttons[0] = 255;
  pad.Buttons[31] = 1;
  return pad;
}

// A small replay with every kind of record.
std::string SampleReplay() {
  ReplayEncoder encoder;
  StartReplay(encoder, SampleHeader());
  AddJoypadRead(encoder, -1, kit::EmptyJoypadState());
  AddJoypadRead(encoder, 0, ExtremePad());
  AddJoypadRead(encoder, 0, ExtremePad());
  char keys[256] = {};
  keys[KEY_INPUT_UP] = 1;
  keys[255] = 1;
  AddKeysRead(encoder, keys);
  keys[KEY_INPUT_UP] = 0;
  AddKeysRead(encoder, keys);
  AddAnyKeyRead(encoder, 7, -5);
  AddClosePoll(encoder, false);
  AddCheck(encoder, 0xFEDCBA9876543210ull);
  AddClosePoll(encoder, true);
  FinishReplay(encoder);
  return encoder.bytes;
}

bool SamePad(const DINPUT_JOYSTATE& a, const DINPUT_JOYSTATE& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(ReplayFile, EveryReadComesBackAsItWasWritten) {
  LoadedReplay replay;
  std::string error;
  ASSERT_TRUE(ParseReplay(SampleReplay(), replay, error)) << error;
  EXPECT_EQ(replay.header.seed, INT32_MIN);
  EXPECT_EQ(replay.header.checkInterval, 3u);
  EXPECT_TRUE(replay.header.keyIni.present);
  EXPECT_EQ(replay.header.keyIni.bytes, std::string("PAUSE=7\0\xff", 9));
  EXPECT_FALSE(replay.header.configIni.present);
  EXPECT_TRUE(replay.header.scoreIni.present);
  EXPECT_EQ(replay.header.scoreIni.bytes, "");

  ReplayDecoder decoder;
  StartDecoding(decoder, replay);
  ReplayRecord record;
  const auto next = [&](ReplayRecordKind kind) {
    ASSERT_TRUE(DecodeNextRecord(decoder, record, error)) << error;
    ASSERT_EQ(record.kind, kind);
  };
  next(ReplayRecordKind::Joypad);
  EXPECT_EQ(decoder.padResult, -1);
  EXPECT_TRUE(SamePad(decoder.pad, kit::EmptyJoypadState()));
  next(ReplayRecordKind::Joypad);
  EXPECT_EQ(decoder.padResult, 0);
  EXPECT_TRUE(SamePad(decoder.pad, ExtremePad()));
  next(ReplayRecordKind::Joypad);
  EXPECT_TRUE(SamePad(decoder.pad, ExtremePad()));
  next(ReplayRecordKind::Keys);
  EXPECT_EQ(decoder.keys[KEY_INPUT_UP], 1);
  EXPECT_EQ(decoder.keys[255], 1);
  EXPECT_EQ(decoder.keys[KEY_INPUT_DOWN], 0);
  next(ReplayRecordKind::Keys);
  EXPECT_EQ(decoder.keys[KEY_INPUT_UP], 0);
  EXPECT_EQ(decoder.keys[255], 1);
  next(ReplayRecordKind::AnyKey);
  EXPECT_EQ(record.checkType, 7);
  EXPECT_EQ(record.result, -5);
  next(ReplayRecordKind::WindowOpen);
  next(ReplayRecordKind::Check);
  EXPECT_EQ(record.check, 0xFEDCBA9876543210ull);
  next(ReplayRecordKind::WindowClosed);
  next(ReplayRecordKind::End);
}

TEST(ReplayFile, UnchangedReadsTakeTwoBytes) {
  ReplayEncoder encoder;
  StartReplay(encoder, ReplayHeader{});
  AddJoypadRead(encoder, 0, ExtremePad());
  char keys[256] = {};
  AddKeysRead(encoder, keys);
  const size_t before = encoder.bytes.size();
  AddJoypadRead(encoder, 0, ExtremePad());
  AddKeysRead(encoder, keys);
  EXPECT_EQ(encoder.bytes.size() - before, 4u);
}

TEST(ReplayFile, EveryCutIsRefusedWithAMessage) {
  const std::string whole = SampleReplay();
  for (size_t length = 0; length < whole.size(); ++length) {
    LoadedReplay replay;
    std::string error;
    EXPECT_FALSE(ParseReplay(whole.substr(0, length), replay, error)) << "cut to " << length;
    EXPECT_FALSE(error.empty()) << "cut to " << length;
  }
}

TEST(ReplayFile, EveryChangedByteIsRefusedWithAMessage) {
  const std::string whole = SampleReplay();
  for (size_t position = 0; position < whole.size(); ++position) {
    for (int flip : {0x01, 0x80, 0xFF}) {
      std::string damaged = whole;
      damaged[position] = static_cast<char>(damaged[position] ^ flip);
      LoadedReplay replay;
      std::string error;
      EXPECT_FALSE(ParseReplay(damaged, replay, error)) << "byte " << position << " ^ " << flip;
      EXPECT_FALSE(error.empty());
    }
  }
}

// A file whose checksum is right but whose records are not: the walk over
// the records must stop at the bad one without reading past the end.
TEST(ReplayFile, BadRecordsBehindAValidChecksumAreRefused) {
  struct BadCase {
    const char* name;
    std::string records;
    const char* message;
  };
  const BadCase cases[] = {
      {"unknown tag", std::string("\x09", 1), "unknown record"},
      {"pad mask beyond the record", std::string("\x01\x80\x80\x80\x80\x80\x80\x80\x01", 9),
       "bad record"},
      {"button value above 255", std::string("\x01\x80\x80\x80\x80\x80\x80\x02\x80\x04", 10),
       "bad record"},
      {"more keys than a table holds", std::string("\x02\x81\x02", 3), "bad record"},
      {"varint longer than ten bytes",
       std::string("\x03\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12), "bad record"},
  };
  for (const BadCase& c : cases) {
    ReplayEncoder encoder;
    StartReplay(encoder, ReplayHeader{});
    encoder.bytes += c.records;
    // A checksum that matches whatever precedes it, so only the structure is wrong.
    uint32_t hash = 2166136261u;
    for (char byte : encoder.bytes) {
      hash ^= static_cast<unsigned char>(byte);
      hash *= 16777619u;
    }
    for (int i = 0; i < 4; ++i) encoder.bytes.push_back(static_cast<char>(hash >> (8 * i)));
    LoadedReplay replay;
    std::string error;
    EXPECT_FALSE(ParseReplay(encoder.bytes, replay, error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

// ---- Recording and playback ----------------------------------------------

// The reads of a few frames as the game makes them.
void PlayFrames(kit::InputSource& source, int frames, std::vector<std::string>& seen) {
  for (int frame = 0; frame < frames; ++frame) {
    seen.push_back("close " + std::to_string(source.ReadCloseRequested()));
    DINPUT_JOYSTATE pad = kit::EmptyJoypadState();
    const int result = source.ReadJoypad(pad);
    seen.push_back("pad " + std::to_string(result) + " " + std::to_string(pad.X) + " " +
                   std::to_string(pad.Buttons[9]));
    char keys[256] = {};
    source.ReadKeys(keys);
    seen.push_back("key " + std::to_string(keys[KEY_INPUT_LEFT]));
    seen.push_back("any " + std::to_string(source.ReadAnyKey(7)));
  }
}

// The scripted devices change with every window poll.
ScriptedInput ChangingDevices() {
  ScriptedInput devices;
  devices.eachFrame = [](ScriptedInput& in) {
    in.pad.X = in.processMessageCalls * 100;
    in.pad.Buttons[9] = in.processMessageCalls % 3 == 0 ? 1 : 0;
    in.padConnected = in.processMessageCalls != 4;
    in.keys[KEY_INPUT_LEFT] = in.processMessageCalls % 2;
    in.anyKey = in.processMessageCalls % 5;
    in.closeRequested = in.processMessageCalls == 8;
  };
  return devices;
}

LoadedReplay Record(kit::InputSource& devices, int frames, std::vector<std::string>& seen,
                    uint32_t checkInterval = 2) {
  ReplayEncoder encoder;
  ReplayHeader header;
  header.checkInterval = checkInterval;
  StartReplay(encoder, header);
  RecordingInput recorder(devices, encoder, checkInterval);
  PlayFrames(recorder, frames, seen);
  FinishReplay(encoder);
  LoadedReplay replay;
  std::string error;
  EXPECT_TRUE(ParseReplay(encoder.bytes, replay, error)) << error;
  return replay;
}

class ReplaySourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { score = 0; }
  void TearDown() override { score = 0; }
};

TEST_F(ReplaySourcesTest, PlaybackAnswersEveryReadAsRecorded) {
  ScriptedInput devices = ChangingDevices();
  std::vector<std::string> recorded;
  const LoadedReplay replay = Record(devices, 8, recorded);
  EXPECT_EQ(recorded.back(), "any 3");
  EXPECT_EQ(recorded[28], "close 1");

  PlaybackInput playback(replay, false);
  std::vector<std::string> played;
  PlayFrames(playback, 8, played);
  EXPECT_EQ(played, recorded);
  EXPECT_TRUE(PlaybackComplete(playback)) << playback.failure;

  // Past the recording the window stays closed.
  EXPECT_TRUE(playback.ReadCloseRequested());
}

// P pauses since format version 2. A run recorded before that, in which P was
// pressed, plays back with P up, as it was played; a newer one with P down.
TEST_F(ReplaySourcesTest, PIsKeptUpOnlyInRunsRecordedBeforeItPaused) {
  struct VersionCase {
    uint32_t version;
    int pWhenPlayed;
  };
  for (const VersionCase c : {VersionCase{1, 0}, VersionCase{ReplayFormatVersion, 1}}) {
    ReplayEncoder encoder;
    ReplayHeader header;
    header.formatVersion = c.version;
    StartReplay(encoder, header);
    char keys[256] = {};
    keys[KEY_INPUT_P] = 1;
    keys[KEY_INPUT_LEFT] = 1;
    AddKeysRead(encoder, keys);
    FinishReplay(encoder);
    LoadedReplay replay;
    std::string error;
    ASSERT_TRUE(ParseReplay(encoder.bytes, replay, error)) << error;
    EXPECT_EQ(replay.header.formatVersion, c.version);

    PlaybackInput playback(replay, false);
    char played[256] = {};
    playback.ReadKeys(played);
    EXPECT_EQ(played[KEY_INPUT_P], c.pWhenPlayed) << "version " << c.version;
    EXPECT_EQ(played[KEY_INPUT_LEFT], 1) << "version " << c.version;
  }
  for (const uint32_t unknown : {0u, ReplayFormatVersion + 1}) {
    ReplayEncoder encoder;
    ReplayHeader header;
    header.formatVersion = unknown;
    StartReplay(encoder, header);
    FinishReplay(encoder);
    LoadedReplay replay;
    std::string error;
    EXPECT_FALSE(ParseReplay(encoder.bytes, replay, error)) << unknown;
    EXPECT_NE(error.find("version"), std::string::npos) << error;
  }
}

TEST_F(ReplaySourcesTest, ReadsOfAnotherKindThanRecordedAreADesync) {
  ScriptedInput devices = ChangingDevices();
  std::vector<std::string> recorded;
  const LoadedReplay replay = Record(devices, 3, recorded);

  PlaybackInput playback(replay, false);
  EXPECT_FALSE(playback.ReadCloseRequested());
  char keys[256] = {};
  playback.ReadKeys(keys);  // the recording holds a pad read here
  EXPECT_TRUE(playback.ReadCloseRequested());
  EXPECT_FALSE(PlaybackComplete(playback));
  EXPECT_NE(playback.failure.find("desynchronised"), std::string::npos) << playback.failure;
  EXPECT_NE(playback.failure.find("a key table"), std::string::npos) << playback.failure;
}

TEST_F(ReplaySourcesTest, ADifferentPlayStateAtACheckIsADesync) {
  ScriptedInput devices = ChangingDevices();
  std::vector<std::string> recorded;
  const LoadedReplay replay = Record(devices, 3, recorded, 2);

  score = 10;  // the play went otherwise than when it was recorded
  PlaybackInput playback(replay, false);
  std::vector<std::string> played;
  PlayFrames(playback, 3, played);
  EXPECT_FALSE(PlaybackComplete(playback));
  EXPECT_NE(playback.failure.find("play state differs"), std::string::npos) << playback.failure;
  EXPECT_EQ(played[4], "close 1");  // the second poll carried the check
}

TEST_F(ReplaySourcesTest, AGameThatStopsEarlyLeavesRecordedReadsUnused) {
  ScriptedInput devices = ChangingDevices();
  std::vector<std::string> recorded;
  const LoadedReplay replay = Record(devices, 3, recorded);

  PlaybackInput playback(replay, false);
  std::vector<std::string> played;
  PlayFrames(playback, 2, played);
  EXPECT_FALSE(PlaybackComplete(playback));
  EXPECT_NE(playback.failure.find("ended before the recording"), std::string::npos)
      << playback.failure;
}

// The kit polls the window in a loop while it is in the background; however
// many polls that made, the file holds one and playback needs one.
TEST_F(ReplaySourcesTest, RepeatedPollsWithNothingBetweenCountAsOne) {
  ScriptedInput devices;
  ReplayEncoder encoder;
  StartReplay(encoder, ReplayHeader{});
  RecordingInput recorder(devices, encoder, 1000);
  char keys[256] = {};
  for (int poll = 0; poll < 5; ++poll) recorder.ReadCloseRequested();
  recorder.ReadKeys(keys);
  recorder.ReadCloseRequested();
  devices.closeRequested = true;
  recorder.ReadCloseRequested();  // closed while the poll repeats: kept
  FinishReplay(encoder);
  LoadedReplay replay;
  std::string error;
  ASSERT_TRUE(ParseReplay(encoder.bytes, replay, error)) << error;

  std::vector<ReplayRecordKind> kinds;
  ReplayDecoder decoder;
  StartDecoding(decoder, replay);
  ReplayRecord record;
  while (DecodeNextRecord(decoder, record, error) && record.kind != ReplayRecordKind::End) {
    kinds.push_back(record.kind);
  }
  EXPECT_EQ(kinds, (std::vector<ReplayRecordKind>{
                       ReplayRecordKind::WindowOpen, ReplayRecordKind::Keys,
                       ReplayRecordKind::WindowOpen, ReplayRecordKind::WindowClosed}));

  // Played back without the background loop: one poll before the keys.
  PlaybackInput playback(replay, false);
  EXPECT_FALSE(playback.ReadCloseRequested());
  playback.ReadKeys(keys);
  EXPECT_FALSE(playback.ReadCloseRequested());
  EXPECT_TRUE(playback.ReadCloseRequested());
  EXPECT_TRUE(PlaybackComplete(playback)) << playback.failure;
}

}  // namespace
