/*
 * Checks that LoadKeyConfig gives the right bindings for many forms of key.ini and that it writes
 * the default file only when there is none to open. Each test starts from a scrambled record,
 * loads, and compares all eight bindings at once through Bindings. The read cases are a table of
 * file text and expected bindings; the remaining tests cover a missing file, a folder that cannot
 * be written and the set-ups from testsupport.
 */
#include "controls/key_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testsupport/files.h"
#include "testsupport/players_file_setups.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh empty working directory.
class KeyConfigTest : public ::testing::Test {
 protected:
  // The path is relative, as in LoadKeyConfig, so both reach the same file in the temporary
  // directory.
  static void WriteFile(const std::string& text) { testsupport::WriteFile("key.ini", text); }
  static std::string ReadFile() { return testsupport::FileText("key.ini"); }

  testsupport::TempWorkingDirectory directory;
};

// The eight values of key.ini in the order of its lines. BindingsOf and the expected values fill
// it by position, so the order of the fields matters.
struct Bindings {
  int32_t up, down, left, right, pause, axisX, axisY;
  bool useDirectInput;
  // Defaulted, so a field added later is compared without further work.
  bool operator==(const Bindings&) const = default;
};

// Lets a failed comparison print readable values: the defaults appear as {1,3,4,2,10, axes 3,0,
// true}.
std::ostream& operator<<(std::ostream& out, const Bindings& b) {
  return out << "{" << b.up << "," << b.down << "," << b.left << "," << b.right << "," << b.pause
             << ", axes " << b.axisX << "," << b.axisY << ", "
             << (b.useDirectInput ? "true" : "false") << "}";
}

// Written out as literals rather than taken from the code under test, so a changed default fails
// here.
constexpr Bindings DefaultBindings{1, 3, 4, 2, 10, PadAxisRz, PadAxisZ, true};

// The exact text that must be written, byte for byte. It is also the first read case, which shows
// that the written defaults read back as the defaults.
const std::string DefaultFile =
    "ATTACK_UP=1\nATTACK_DOWN=3\nATTACK_LEFT=4\nATTACK_RIGHT=2\nPAUSE=10\n"
    "ATTACK_X=RZ\nATTACK_Y=Z\nUSE_DIRECT_INPUT_FLAG=TRUE\n";

// A control record whose bindings are none of the defaults, so a field the
// reader forgets shows up.
ControlState Scrambled() {
  // 77 is neither a button number in 1..32 nor a PadAxis code, and the flag is the opposite of its
  // default.
  ControlState controls{};
  controls.attackUp = 77;
  controls.attackDown = 77;
  controls.attackLeft = 77;
  controls.attackRight = 77;
  controls.pauseButton = 77;
  controls.attackAxisX = 77;
  controls.attackAxisY = 77;
  controls.useDirectInput = false;
  return controls;
}

Bindings BindingsOf(const ControlState& c) {
  return Bindings{c.attackUp,    c.attackDown,  c.attackLeft,  c.attackRight,
                  c.pauseButton, c.attackAxisX, c.attackAxisY, c.useDirectInput};
}

// Only the values that the cases vary are parameters; down, left and right stay at 3, 4 and 2,
// which is why those numbers recur in the expected bindings.
std::string KeyFile(const std::string& up, const std::string& pause, const std::string& axisX,
                    const std::string& axisY, const std::string& flag) {
  return "ATTACK_UP=" + up + "\nATTACK_DOWN=3\nATTACK_LEFT=4\nATTACK_RIGHT=2\nPAUSE=" + pause +
         "\nATTACK_X=" + axisX + "\nATTACK_Y=" + axisY + "\nUSE_DIRECT_INPUT_FLAG=" + flag + "\n";
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct ReadCase {
  const char* name;
  std::string file;
  Bindings expected;
};

// Keeps the test listing to the case's name instead of the whole file text.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class KeyConfigReadTest : public KeyConfigTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(KeyConfigReadTest, ReadsBindingsAndLeavesFileAlone) {
  WriteFile(GetParam().file);
  // The record starts with wrong values, so a match proves that the load set them.
  ControlState controls = Scrambled();
  LoadKeyConfig(controls);
  EXPECT_EQ(BindingsOf(controls), GetParam().expected);
  // Holds for the invalid files too: they give the defaults in memory but stay as they are on
  // disk.
  EXPECT_EQ(ReadFile(), GetParam().file) << "an existing file is never rewritten";
}

// The two sides of the limit on what may stand before an "=": 99 characters are skipped, 100 make
// the value unreadable and so bring back all the defaults. The line end before a later name counts
// as well, so 99 letters on the second line already make 100.
const std::string Name99(99, 'N');
const std::string Name100(100, 'N');

// The invalid-button cases name RX in the file but expect RZ, which shows that good axes are
// dropped with a bad button. In NamesAreIgnored the values land by position: PAUSE=7 becomes the
// up button and ATTACK_LEFT=false the flag. The files that end early show the last word being
// reused: after ATTACK_Y=false the axis is Z and the flag false, while a file ending after PAUSE
// has no word yet and gives Z, Z and true. In FractionReadsWholePart "2.9" gives 2, and the rest
// is skipped on the way to the next "=".
INSTANTIATE_TEST_SUITE_P(
    Files, KeyConfigReadTest,
    ::testing::Values(
        ReadCase{"DefaultFile", DefaultFile, DefaultBindings},
        ReadCase{"OtherBindings",
                 KeyFile("5", "32", "RX", "ry", "FALSE"),
                 {5, 3, 4, 2, 32, PadAxisRx, PadAxisRy, false}},
        ReadCase{"Pause0InvalidatesAll", KeyFile("1", "0", "RX", "Z", "TRUE"), DefaultBindings},
        ReadCase{"Pause33InvalidatesAll", KeyFile("1", "33", "RX", "Z", "false"), DefaultBindings},
        ReadCase{"NegativeButtonInvalidatesAll", KeyFile("-1", "10", "RX", "Z", "TRUE"),
                 DefaultBindings},
        ReadCase{"NotANumberInvalidatesAll", KeyFile("up", "10", "RX", "Z", "TRUE"),
                 DefaultBindings},
        ReadCase{"AxisLowerCase",
                 KeyFile("1", "10", "rz", "Rx", "TRUE"),
                 {1, 3, 4, 2, 10, PadAxisRz, PadAxisRx, true}},
        ReadCase{"AxisMixedCaseIsZ",
                 KeyFile("1", "10", "rZ", "RZ", "TRUE"),
                 {1, 3, 4, 2, 10, PadAxisZ, PadAxisRz, true}},
        ReadCase{"AxisTrailingSpaceIsZ",
                 KeyFile("1", "10", "RZ ", " RY", "TRUE"),
                 {1, 3, 4, 2, 10, PadAxisZ, PadAxisZ, true}},
        ReadCase{"WindowsLineEnds",
                 "ATTACK_UP=5\r\nATTACK_DOWN=3\r\nATTACK_LEFT=4\r\nATTACK_RIGHT=2\r\nPAUSE=10\r\n"
                 "ATTACK_X=RX\r\nATTACK_Y=rz\r\nUSE_DIRECT_INPUT_FLAG=FALSE\r\n",
                 {5, 3, 4, 2, 10, PadAxisRx, PadAxisRz, false}},
        ReadCase{"FlagZeroIsTrue", KeyFile("1", "10", "RZ", "Z", "0"), DefaultBindings},
        ReadCase{"FlagNoIsTrue", KeyFile("1", "10", "RZ", "Z", "no"), DefaultBindings},
        ReadCase{"FlagFalseWithSpaceIsTrue", KeyFile("1", "10", "RZ", "Z", "false "),
                 DefaultBindings},
        ReadCase{"FlagLowerFalse",
                 KeyFile("1", "10", "RZ", "Z", "false"),
                 {1, 3, 4, 2, 10, PadAxisRz, PadAxisZ, false}},
        ReadCase{"FlagCapitalisedFalse",
                 KeyFile("1", "10", "RZ", "Z", "False"),
                 {1, 3, 4, 2, 10, PadAxisRz, PadAxisZ, false}},
        ReadCase{"NamesAreIgnored",
                 "PAUSE=7\nATTACK_X=8\nUSE_DIRECT_INPUT_FLAG=9\nATTACK_UP=11\nATTACK_Y=12\n"
                 "ATTACK_DOWN=RX\nATTACK_RIGHT=RY\nATTACK_LEFT=false\n",
                 {7, 8, 9, 11, 12, PadAxisRx, PadAxisRy, false}},
        ReadCase{"EndsAfterAttackX",
                 "ATTACK_UP=1\nATTACK_DOWN=3\nATTACK_LEFT=4\nATTACK_RIGHT=2\nPAUSE=10\n"
                 "ATTACK_X=RZ\n",
                 {1, 3, 4, 2, 10, PadAxisRz, PadAxisRz, true}},
        ReadCase{"EndsAfterAttackXWithoutLineEnd",
                 "ATTACK_UP=1\nATTACK_DOWN=3\nATTACK_LEFT=4\nATTACK_RIGHT=2\nPAUSE=10\n"
                 "ATTACK_X=RX",
                 {1, 3, 4, 2, 10, PadAxisRx, PadAxisRx, true}},
        ReadCase{"EndsAfterAttackYFalse",
                 "ATTACK_UP=1\nATTACK_DOWN=3\nATTACK_LEFT=4\nATTACK_RIGHT=2\nPAUSE=10\n"
                 "ATTACK_X=RX\nATTACK_Y=false\n",
                 {1, 3, 4, 2, 10, PadAxisRx, PadAxisZ, false}},
        ReadCase{"EndsAfterPause",
                 "ATTACK_UP=1\nATTACK_DOWN=3\nATTACK_LEFT=4\nATTACK_RIGHT=2\nPAUSE=10\n",
                 {1, 3, 4, 2, 10, PadAxisZ, PadAxisZ, true}},
        ReadCase{"EndsBeforePause", "ATTACK_UP=5\nATTACK_DOWN=3\nATTACK_LEFT=4\nATTACK_RIGHT=2\n",
                 DefaultBindings},
        ReadCase{"EmptyFile", "", DefaultBindings},
        ReadCase{"FractionReadsWholePart",
                 KeyFile("2.9", "10", "RZ", "Z", "TRUE"),
                 {2, 3, 4, 2, 10, PadAxisRz, PadAxisZ, true}},
        ReadCase{"TrailingLettersIgnored",
                 KeyFile("7abc", "10", "RZ", "Z", "TRUE"),
                 {7, 3, 4, 2, 10, PadAxisRz, PadAxisZ, true}},
        ReadCase{"SpaceBeforeNumber",
                 KeyFile(" 6", "+9", "RZ", "Z", "TRUE"),
                 {6, 3, 4, 2, 9, PadAxisRz, PadAxisZ, true}},
        ReadCase{"NameOf99CharactersIsSkipped",
                 Name99 + "=5\nATTACK_DOWN=3\nATTACK_LEFT=4\nATTACK_RIGHT=2\nPAUSE=10\n"
                          "ATTACK_X=RX\nATTACK_Y=Z\nUSE_DIRECT_INPUT_FLAG=TRUE\n",
                 {5, 3, 4, 2, 10, PadAxisRx, PadAxisZ, true}},
        ReadCase{"NameOf100CharactersIsTooLong",
                 Name100 + "=5\nATTACK_DOWN=3\nATTACK_LEFT=4\nATTACK_RIGHT=2\nPAUSE=10\n"
                           "ATTACK_X=RX\nATTACK_Y=Z\nUSE_DIRECT_INPUT_FLAG=TRUE\n",
                 DefaultBindings},
        ReadCase{"LineEndCountsInTheSkip",
                 "ATTACK_UP=5\n" + std::string(99, 'N') +
                     "=3\nATTACK_LEFT=4\nATTACK_RIGHT=2\nPAUSE=10\n"
                     "ATTACK_X=RX\nATTACK_Y=Z\nUSE_DIRECT_INPUT_FLAG=TRUE\n",
                 DefaultBindings},
        ReadCase{"TwoValuesOnOneLineStillReadInOrder",
                 "A=5 B=6\nC=7\nD=8\nE=9\nF=RX\nG=Z\nH=TRUE\n",
                 {5, 6, 7, 8, 9, PadAxisRx, PadAxisZ, true}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The first load takes the missing-file path and writes key.ini; the second finds that file and
// must read the same bindings from it.
TEST_F(KeyConfigTest, MissingFileGivesDefaultsAndWritesTheDefaultFile) {
  ControlState controls = Scrambled();
  LoadKeyConfig(controls);
  EXPECT_EQ(BindingsOf(controls), DefaultBindings);
  EXPECT_EQ(ReadFile(), DefaultFile);

  // A fresh scrambled record, so the second load cannot pass on values left by the first.
  ControlState again = Scrambled();
  LoadKeyConfig(again);
  EXPECT_EQ(BindingsOf(again), DefaultBindings);
  EXPECT_EQ(ReadFile(), DefaultFile);
}

TEST_F(KeyConfigTest, UnwritableDirectoryKeepsDefaults) {
  // Nothing can be created in /proc, not even by root.
  fs::current_path("/proc");
  // The defaults are set before the write is tried, so a failed save must leave them in place and
  // must not throw.
  ControlState controls = Scrambled();
  LoadKeyConfig(controls);
  EXPECT_EQ(BindingsOf(controls), DefaultBindings);
  EXPECT_FALSE(fs::exists("/proc/key.ini"));
}

// ---- The default file, written as an ordinary user ----------------------------
//
// The defaults are written only where key.ini could not be opened, and then
// only where a plain write could go (see testsupport/players_file_setups.h).

class KeyConfigDefaultFile : public testsupport::PlayersFileTest {};

TEST_P(KeyConfigDefaultFile, WrittenOnlyWhereAPlainWriteCould) {
  ExpectSavedOnlyWhereAPlainWriteCould("key.ini", DefaultFile, [] {
    // The callback answers like a program's exit code, 0 when the load gave the defaults, so the
    // bindings are checked in each set-up along with the file.
    ControlState controls = Scrambled();
    LoadKeyConfig(controls);
    return BindingsOf(controls) == DefaultBindings ? 0 : 1;
  });
}

// One test for each set-up in which key.ini cannot be opened, named by SetUpName.
INSTANTIATE_TEST_SUITE_P(PlayersFiles, KeyConfigDefaultFile,
                         ::testing::ValuesIn(testsupport::MissingSettingsFileSetUps("key.ini")),
                         testsupport::SetUpName);

}  // namespace
