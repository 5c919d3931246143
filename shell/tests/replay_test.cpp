// The replay file, the recording and playback sources, the command line, and
// whole runs recorded and played back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "enemies/enemy.h"
#include "enemies/progress.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "player/ship.h"
#include "replay/format/replay_file.h"
#include "replay/play_checksum.h"
#include "replay/replay_files.h"
#include "replay/replay_sources.h"
#include "rules/damage.h"
#include "shell/game.h"
#include "shell/replay_run.h"
#include "shell/run_options.h"
#include "testsupport/files.h"
#include "testsupport/pad_player.h"
#include "testsupport/scripted_input.h"
#include "testsupport/temp_directory.h"
#include "world/play_math.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScriptedInput;

// ---- Command line --------------------------------------------------------

// ParseRunOptions over the program's name and these arguments.
std::optional<RunOptions> ParseArguments(const std::vector<const char*>& arguments) {
  std::vector<const char*> argv = {"ferrow"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return ParseRunOptions(static_cast<int>(argv.size()), argv.data());
}

// The command line as a failure shows it.
std::string CommandLine(const std::vector<const char*>& arguments) {
  std::string shown = "ferrow";
  for (const char* argument : arguments) shown += std::string(" '") + argument + "'";
  return shown;
}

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
    SCOPED_TRACE(CommandLine(c.arguments));
    const auto options = ParseArguments(c.arguments);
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
    SCOPED_TRACE(CommandLine(c.arguments));
    const auto options = ParseArguments(c.arguments);
    ASSERT_EQ(options.has_value(), c.valid);
    if (!options) continue;
    EXPECT_EQ(options->mode, c.mode);
    EXPECT_TRUE(options->pixelPerfect);
  }
  const char* plain[] = {"ferrow"};
  EXPECT_FALSE(ParseRunOptions(1, plain)->pixelPerfect);
}

TEST(RunOptions, SnapshotsTakeAFrameListAndAFolderAndGoWithReplayOnly) {
  struct SnapshotCase {
    std::vector<const char*> arguments;
    bool valid;
    std::set<int64_t> frames;
    const char* folder;
  };
  const SnapshotCase cases[] = {
      {{"--replay", "f", "--snapshots", "1,20,300", "dir"}, true, {1, 20, 300}, "dir"},
      {{"--snapshots", "7", "out/pics", "--replay", "f", "--fast"}, true, {7}, "out/pics"},
      {{"--replay", "f", "--snapshots", "300,1,300", "d"}, true, {1, 300}, "d"},
      {{"--replay", "f"}, true, {}, ""},
      {{"--record", "f", "--snapshots", "1", "dir"}, false, {}, ""},
      {{"--snapshots", "1", "dir"}, false, {}, ""},
      {{"--replay", "f", "--snapshots", "", "dir"}, false, {}, ""},
      {{"--replay", "f", "--snapshots", "0", "dir"}, false, {}, ""},
      {{"--replay", "f", "--snapshots", "-1", "dir"}, false, {}, ""},
      {{"--replay", "f", "--snapshots", "1,,2", "dir"}, false, {}, ""},
      {{"--replay", "f", "--snapshots", "1,x", "dir"}, false, {}, ""},
      {{"--replay", "f", "--snapshots", "1,", "dir"}, false, {}, ""},
      {{"--replay", "f", "--snapshots", "1,2"}, false, {}, ""},
      {{"--replay", "f", "--snapshots", "1", ""}, false, {}, ""},
      {{"--replay", "f", "--snapshots"}, false, {}, ""},
      {{"--replay", "f", "--snapshots", "1", "a", "--snapshots", "2", "b"}, false, {}, ""},
  };
  for (const SnapshotCase& c : cases) {
    SCOPED_TRACE(CommandLine(c.arguments));
    const auto options = ParseArguments(c.arguments);
    EXPECT_EQ(options.has_value(), c.valid);
    if (!options || !c.valid) continue;
    EXPECT_EQ(options->mode, RunMode::Replay);
    EXPECT_EQ(options->file, "f");
    EXPECT_EQ(options->snapshotFrames, c.frames);
    EXPECT_EQ(options->snapshotFolder, c.folder);
  }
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

PadState ExtremePad() {
  PadState pad;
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
  AddJoypadRead(encoder, -1, PadState{});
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

bool SamePad(const PadState& a, const PadState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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
  EXPECT_TRUE(SamePad(decoder.pad, PadState{}));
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

// ---- Whole runs recorded and played back ---------------------------------
//
// A run of the program starts and ends the kit and leaves the play state
// behind, so each run plays in a child process of its own; what the parent
// checks comes back through files in the test's temporary folder.

// Runs body in a forked child and returns its exit code, or -1.
int InChildProcess(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

template <typename Record>
void WriteRecord(const fs::path& path, const Record& record) {
  static_assert(std::is_trivially_copyable_v<Record>);
  testsupport::WriteFile(path,
                         std::string_view(reinterpret_cast<const char*>(&record), sizeof record));
}

template <typename Record>
Record ReadRecord(const fs::path& path) {
  static_assert(std::is_trivially_copyable_v<Record>);
  Record record{};
  const std::string bytes = testsupport::FileText(path);
  if (bytes.size() == sizeof record) std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

// A headless, silent and unpaced kit, with no window even where a display is.
void StartHeadlessInChild() {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  kit::StartOptions options;
  options.headless = true;
  options.silent = true;
  kit::SetStartOptions(options);
  kit::SetFramePacing(false);
}

// The maker's "lost" player: it fights, or rams until the run is lost.
void PlayWithPad(ScriptedInput& in, bool ramming) {
  if (ramming) {
    testsupport::RamWithPad(in);
  } else {
    testsupport::FightWithPad(in);
  }
}

// A key that goes down and up gets the player past the opening screens.
void TapAnyKey(ScriptedInput& in) { in.anyKey = in.anyKey == 0 ? 1 : 0; }

// score.ini's first entry, as the game saved it; -1 when there is none.
int32_t BestScoreOnFile() {
  const std::string text = testsupport::FileText("score.ini");
  const std::string label = "1st=";
  if (text.rfind(label, 0) != 0) return -1;
  int32_t best = -1;
  std::from_chars(text.data() + label.size(), text.data() + text.size(), best);
  return best;
}

RunOutcome OutcomeNow() {
  RunOutcome outcome;
  outcome.exitCode = 0;
  outcome.frames = kit::PresentedFrameCount();
  outcome.level = gameProgress->level;
  outcome.score = score;
  outcome.lives = playerShip->life;
  outcome.checksum = PlayStateChecksum(playerShip, gameProgress);
  return outcome;
}

// What the recording child saw: the run at the game over, when the copy of
// the finished run was handed over, and the whole recording at its end.
struct RecordedLostRun {
  int finishedCopies = 0;
  int32_t bestOnFileAtGameOver = -1;
  RunOutcome atGameOver;
  RunOutcome atClose;
  int64_t pollsLeft = 0;
};

constexpr int64_t PollLimit = 100000;

// Plays from the seed of the maker's "lost" run: a level cleared, every life
// lost by ramming, then the next run for a second before the window closes.
int RecordLostRun(const fs::path& folder) {
  StartHeadlessInChild();
  ReplayHeader header;
  header.seed = 2002;
  header.scoreIni = {true, testsupport::ScoreFileOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})};
  PrivateGameDirectory directory;
  std::string error;
  if (!EnterPrivateGameDirectory(header, directory, error)) return 2;

  RecordedLostRun seen;
  std::string finishedCopy;
  int32_t highestLevel = 0;
  bool lost = false;
  int64_t polls = 0;
  ScriptedInput input;
  input.eachFrame = [&](ScriptedInput& in) {
    TapAnyKey(in);
    ++polls;
    if (polls >= PollLimit) in.closeRequested = true;
    if (playerShip == nullptr || gameProgress == nullptr) return;
    lost = lost || playerShip->life == LifeRunFinished;
    if (!lost) highestLevel = std::max(highestLevel, gameProgress->level);
    PlayWithPad(in, highestLevel >= 2);
    if (lost && playerShip->life == 3 && gameProgress->timer >= 60) in.closeRequested = true;
  };
  const auto keep = [&](const std::string& bytes) {
    if (++seen.finishedCopies > 1) return;
    finishedCopy = bytes;
    seen.bestOnFileAtGameOver = BestScoreOnFile();
    seen.atGameOver = OutcomeNow();
  };
  const std::string whole = RecordRun(input, header, seen.atClose, keep);
  seen.pollsLeft = PollLimit - polls;
  LeavePrivateGameDirectory(directory);
  testsupport::WriteFile(folder / "finished.ferrow-replay", finishedCopy);
  testsupport::WriteFile(folder / "whole.ferrow-replay", whole);
  WriteRecord(folder / "recorded", seen);
  return 0;
}

struct PlayedBack {
  bool complete = false;
  RunOutcome outcome;
  char failure[240] = {};
};

// Plays a version 3 replay back as ferrow --replay does, without its window
// and its messages, and keeps how it ended.
int PlayBackReplay(const fs::path& file, const fs::path& result) {
  StartHeadlessInChild();
  LoadedReplay replay;
  std::string error;
  PlayedBack played;
  if (!ParseReplay(testsupport::FileText(file), replay, error)) {
    std::snprintf(played.failure, sizeof played.failure, "%s", error.c_str());
    WriteRecord(result, played);
    return 0;
  }
  PrivateGameDirectory directory;
  if (!EnterPrivateGameDirectory(replay.header, directory, error)) return 2;
  PlaybackInput playback(replay, false);
  kit::SetInputSource(&playback);
  SRand(replay.header.seed);
  played.outcome.exitCode = RunGame([&played] { played.outcome = OutcomeNow(); });
  kit::SetInputSource(nullptr);
  played.complete = PlaybackComplete(playback);
  std::snprintf(played.failure, sizeof played.failure, "%s", playback.failure.c_str());
  LeavePrivateGameDirectory(directory);
  WriteRecord(result, played);
  return 0;
}

// The record kinds of a replay, in order, up to its end mark.
std::vector<ReplayRecordKind> RecordKinds(const std::string& bytes) {
  LoadedReplay replay;
  std::string error;
  std::vector<ReplayRecordKind> kinds;
  if (!ParseReplay(bytes, replay, error)) return kinds;
  ReplayDecoder decoder;
  StartDecoding(decoder, replay);
  ReplayRecord record;
  while (DecodeNextRecord(decoder, record, error) && record.kind != ReplayRecordKind::End) {
    kinds.push_back(record.kind);
  }
  return kinds;
}

// At a game over the recorder hands over the run up to it, closed at the
// start screen's first poll: played back, it ends on that run's level and
// score, as score.ini took it, with the ship's life at LifeRunFinished. The
// whole recording, which goes on into the next run, still plays back to its end.
TEST(RecordedRun, TheFinishedRunsCopyEndsOnItsScoreAndTheWholeRunPlaysOn) {
  testsupport::TempDirectory folder;
  const fs::path& dir = folder.path();
  ASSERT_EQ(InChildProcess([&] { return RecordLostRun(dir); }), 0);
  const auto recorded = ReadRecord<RecordedLostRun>(dir / "recorded");
  ASSERT_GT(recorded.pollsLeft, 0) << "the scripted run did not lose in time";
  ASSERT_EQ(recorded.atClose.exitCode, 0);
  EXPECT_EQ(recorded.finishedCopies, 1);
  // The score is worth checking: a level was cleared before the rams.
  EXPECT_GT(recorded.bestOnFileAtGameOver, 0);
  EXPECT_EQ(recorded.atGameOver.score, recorded.bestOnFileAtGameOver);
  EXPECT_EQ(recorded.atGameOver.lives, -3);
  // The whole recording closed in the next run, in its first level.
  EXPECT_EQ(recorded.atClose.lives, 3);
  EXPECT_EQ(recorded.atClose.level, 1);

  // The copy ends with the close: window polls and checks, but no read, after it.
  const std::vector<ReplayRecordKind> kinds =
      RecordKinds(testsupport::FileText(dir / "finished.ferrow-replay"));
  ASSERT_FALSE(kinds.empty());
  const auto close = std::find(kinds.begin(), kinds.end(), ReplayRecordKind::WindowClosed);
  EXPECT_TRUE(close != kinds.end()) << "no close in the finished run's copy";
  if (close != kinds.end()) {
    for (auto after = close + 1; after != kinds.end(); ++after) {
      EXPECT_EQ(*after, ReplayRecordKind::Check) << ReplayRecordName(*after) << " after the close";
    }
  }

  ASSERT_EQ(InChildProcess([&] {
              return PlayBackReplay(dir / "finished.ferrow-replay", dir / "finished-played");
            }),
            0);
  const auto finished = ReadRecord<PlayedBack>(dir / "finished-played");
  EXPECT_TRUE(finished.complete) << finished.failure;
  EXPECT_EQ(finished.outcome.exitCode, 0);
  EXPECT_EQ(finished.outcome.score, recorded.bestOnFileAtGameOver);
  EXPECT_EQ(finished.outcome.level, recorded.atGameOver.level);
  EXPECT_EQ(finished.outcome.lives, -3);

  ASSERT_EQ(InChildProcess(
                [&] { return PlayBackReplay(dir / "whole.ferrow-replay", dir / "whole-played"); }),
            0);
  const auto whole = ReadRecord<PlayedBack>(dir / "whole-played");
  EXPECT_TRUE(whole.complete) << whole.failure;
  EXPECT_EQ(SummaryLine(whole.outcome), SummaryLine(recorded.atClose));
}

// How many frames were presented with each arithmetic, and which was left
// in place after the run.
struct ArithmeticSeen {
  int exitCode = -1;
  int64_t portableFrames = 0;
  int64_t cLibraryFrames = 0;
  PlayArithmetic after = PlayArithmetic::CLibrary;
};

const char* ArithmeticName(PlayArithmetic arithmetic) {
  return arithmetic == PlayArithmetic::Portable ? "portable" : "C library";
}

void WatchArithmetic(ArithmeticSeen& seen) {
  kit::SetFrameWatcher([&seen](int64_t) {
    if (CurrentPlayArithmetic() == PlayArithmetic::Portable) {
      ++seen.portableFrames;
    } else {
      ++seen.cLibraryFrames;
    }
  });
}

void EndWatchingArithmetic(ArithmeticSeen& seen) {
  kit::SetFrameWatcher({});
  seen.after = CurrentPlayArithmetic();
}

// Past the opening screens and two seconds into the first level.
int RecordShortRun(uint32_t version, const fs::path& folder) {
  StartHeadlessInChild();
  ReplayHeader header;
  header.formatVersion = version;
  header.seed = 1001;
  PrivateGameDirectory directory;
  std::string error;
  if (!EnterPrivateGameDirectory(header, directory, error)) return 2;
  ScriptedInput input;
  input.eachFrame = [](ScriptedInput& in) {
    TapAnyKey(in);
    PlayWithPad(in, false);
    in.closeRequested = (gameProgress != nullptr && gameProgress->timer >= 120) ||
                        kit::PresentedFrameCount() >= 5000;
  };
  ArithmeticSeen seen;
  WatchArithmetic(seen);
  RunOutcome outcome;
  const std::string bytes = RecordRun(input, header, outcome);
  EndWatchingArithmetic(seen);
  seen.exitCode = outcome.exitCode;
  LeavePrivateGameDirectory(directory);
  testsupport::WriteFile(folder / "short.ferrow-replay", bytes);
  WriteRecord(folder / "recorded", seen);
  return 0;
}

int ReplayShortRun(const fs::path& folder) {
  StartHeadlessInChild();
  ArithmeticSeen seen;
  WatchArithmetic(seen);
  seen.exitCode = ReplayGameFromFile((folder / "short.ferrow-replay").string(), true);
  EndWatchingArithmetic(seen);
  WriteRecord(folder / "played", seen);
  return 0;
}

// Versions 1 and 2 were played with the C library's functions and are
// recorded and played back with them; version 3 with the portable ones. The
// portable ones are in place again once the run is over.
TEST(RecordedRun, EachVersionPlaysWithItsArithmetic) {
  struct VersionCase {
    uint32_t version;
    PlayArithmetic arithmetic;
  };
  const VersionCase cases[] = {
      {1, PlayArithmetic::CLibrary},
      {2, PlayArithmetic::CLibrary},
      {3, PlayArithmetic::Portable},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    testsupport::TempDirectory folder;
    const fs::path& dir = folder.path();
    ASSERT_EQ(InChildProcess([&] { return RecordShortRun(c.version, dir); }), 0);
    ASSERT_EQ(InChildProcess([&] { return ReplayShortRun(dir); }), 0);
    for (const char* run : {"recorded", "played"}) {
      SCOPED_TRACE(run);
      const auto seen = ReadRecord<ArithmeticSeen>(dir / run);
      EXPECT_EQ(seen.exitCode, 0);
      const bool portable = c.arithmetic == PlayArithmetic::Portable;
      EXPECT_GT(portable ? seen.portableFrames : seen.cLibraryFrames, 100);
      EXPECT_EQ(portable ? seen.cLibraryFrames : seen.portableFrames, 0);
      EXPECT_STREQ(ArithmeticName(seen.after), "portable");
    }
  }
}

}  // namespace
