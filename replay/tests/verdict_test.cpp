// The verifier's verdict and the summary line: what the board reads back is
// what the verifier wrote, and a line that is not a whole verdict is refused.
#include "replay/format/verdict.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "replay/format/run_outcome.h"

namespace {

// The empty reason= is still written, and the checksum keeps its leading zeros to fill 16 hex
// digits.
TEST(Verdict, AFinishedRunIsWrittenAsOneLineOfFields) {
  Verdict verdict;
  verdict.played = true;
  verdict.finished = true;
  verdict.seed = -17;
  // The first value has no place in the line; the rest come out as frames, level, score, lives and
  // checksum.
  verdict.outcome = {0, 4263, 2, 1300, -3, 0x00f3a1c2d4e5b6a7ull};
  EXPECT_EQ(WriteVerdict(verdict),
            "verdict=1 played=yes finished=yes seed=-17 frames=4263 level=2 score=1300 lives=-3 "
            "checksum=00f3a1c2d4e5b6a7 reason=");
}

TEST(Verdict, EveryFieldComesBackAsItWasWritten) {
  Verdict written;
  written.played = true;
  written.finished = false;
  written.seed = INT32_MIN;
  // Frames, level, score and checksum sit at the limits of their types, so passing one through a
  // narrower type would change it.
  written.outcome = {0, INT64_MAX, INT32_MAX, INT32_MIN, 2, 0xFFFFFFFFFFFFFFFFull};
  // The double space and the equals sign survive only if the reason is the last field and is taken
  // whole to the line end, not split at spaces.
  written.reason = "the run ended  mid-run: = and spaces stay";
  Verdict read;
  ASSERT_TRUE(ReadVerdict(WriteVerdict(written) + "\n", read));
  EXPECT_TRUE(read.played);
  EXPECT_FALSE(read.finished);
  EXPECT_EQ(read.seed, INT32_MIN);
  EXPECT_EQ(read.outcome.frames, INT64_MAX);
  EXPECT_EQ(read.outcome.level, INT32_MAX);
  EXPECT_EQ(read.outcome.score, INT32_MIN);
  EXPECT_EQ(read.outcome.lives, 2);
  EXPECT_EQ(read.outcome.checksum, 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(read.reason, "the run ended  mid-run: = and spaces stay");
}

// Each line break or tab in a reason becomes one space, so the \r\t after 242 comes back as two. A
// raw newline would end the line there and cut the reason short.
TEST(Verdict, AReasonWithLineBreaksStaysOnItsLine) {
  Verdict written;
  written.reason = "desynchronised\nat frame 242\r\tverdict=1 played=yes";
  const std::string line = WriteVerdict(written);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  Verdict read;
  // Set to true so that the false below must come from the line; the played=yes inside the reason
  // must not count as a field.
  read.played = true;
  ASSERT_TRUE(ReadVerdict(line, read));
  EXPECT_FALSE(read.played);
  EXPECT_EQ(read.reason, "desynchronised at frame 242  verdict=1 played=yes");
}

// A fixed line tests the reader apart from WriteVerdict, so a change made alike in both cannot
// hide. Reading ends at the newline.
TEST(Verdict, TheBoardReadsAVerifierLineWrittenByHand) {
  Verdict read;
  ASSERT_TRUE(ReadVerdict(
      "verdict=1 played=no finished=no seed=5 frames=0 level=0 score=0 lives=0 "
      "checksum=0000000000000000 reason=the replay is in version 2 of the rules; the board "
      "plays version 3\nanything after the line",
      read));
  EXPECT_FALSE(read.played);
  EXPECT_EQ(read.seed, 5);
  EXPECT_EQ(read.reason, "the replay is in version 2 of the rules; the board plays version 3");
}

// An unknown key=value pair is skipped, while a bare word is refused, as the junk case below
// shows.
TEST(Verdict, FieldsItDoesNotKnowArePassedOver) {
  Verdict read;
  ASSERT_TRUE(
      ReadVerdict("verdict=1 played=yes finished=yes cpu=12 seed=1 frames=10 level=1 "
                  "score=50 lives=-3 checksum=ab reason=",
                  read));
  EXPECT_EQ(read.outcome.score, 50);
  // Fewer than 16 hex digits are accepted: ab reads as 171.
  EXPECT_EQ(read.outcome.checksum, 0xabu);
}

TEST(Verdict, WhatIsNotAWholeVerdictIsRefused) {
  const std::string good =
      "played=yes finished=yes seed=1 frames=10 level=1 score=50 lives=-3 checksum=ab reason=";
  // Some cases sit just past a limit: 2147483648 is INT32_MAX + 1, and 17 zeros would fit in 64
  // bits by value but are one digit too many. The last case puts fields after the newline, where
  // they do not count.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"nothing", ""},
      {"the old answer", "played frames=10 level=1 score=50 lives=-3 checksum=00000000000000ab"},
      {"the old failure", "failed the replay ended early"},
      {"no version", good},
      {"another version", "verdict=2 " + good},
      {"a version that is not a number", "verdict=one " + good},
      {"the version not first",
       "played=yes verdict=1 finished=yes seed=1 frames=10 level=1 score=50 lives=-3 checksum=ab "
       "reason="},
      {"played neither yes nor no",
       "verdict=1 played=1 finished=yes seed=1 frames=10 level=1 score=50 lives=-3 checksum=ab "
       "reason="},
      {"no seed",
       "verdict=1 played=yes finished=yes frames=10 level=1 score=50 lives=-3 checksum=ab reason="},
      {"no reason",
       "verdict=1 played=yes finished=yes seed=1 frames=10 level=1 score=50 lives=-3 checksum=ab"},
      {"no checksum",
       "verdict=1 played=yes finished=yes seed=1 frames=10 level=1 score=50 lives=-3 reason="},
      {"a score beyond 32 bits",
       "verdict=1 played=yes finished=yes seed=1 frames=10 level=1 score=2147483648 lives=-3 "
       "checksum=ab reason="},
      {"a number with junk after it",
       "verdict=1 played=yes finished=yes seed=1 frames=10x level=1 score=50 lives=-3 checksum=ab "
       "reason="},
      {"a checksum of 17 digits",
       "verdict=1 played=yes finished=yes seed=1 frames=10 level=1 score=50 lives=-3 "
       "checksum=00000000000000000 reason="},
      {"a word that is not a field",
       "verdict=1 played=yes finished=yes seed=1 frames=10 level=1 score=50 lives=-3 checksum=ab "
       "junk reason="},
      {"the summary's fields only on the next line",
       "verdict=1 played=yes finished=yes seed=1 reason=\nframes=10 level=1 score=50 lives=-3 "
       "checksum=ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Verdict read;
    // Cases such as the one without a reason hold a good seed=1, so keeping 99 shows that nothing
    // is stored before the whole line is accepted.
    read.seed = 99;
    EXPECT_FALSE(ReadVerdict(c.text, read));
    EXPECT_EQ(read.seed, 99) << "a refused line leaves the verdict as it was";
  }
}

TEST(SummaryLine, IsTheLineTheStoredReplaysKeep) {
  const RunOutcome outcome{0, 14400, 3, 2350, -3, 0x1234ull};
  EXPECT_EQ(SummaryLine(outcome),
            "frames=14400 level=3 score=2350 lives=-3 checksum=0000000000001234");
  RunOutcome read;
  ASSERT_TRUE(
      ReadSummaryLine("frames=14400 level=3 score=2350 lives=-3 "
                      "checksum=0000000000001234\n",
                      read));
  EXPECT_EQ(read.frames, 14400);
  EXPECT_EQ(read.level, 3);
  EXPECT_EQ(read.score, 2350);
  EXPECT_EQ(read.lives, -3);
  EXPECT_EQ(read.checksum, 0x1234u);
  // The first line lacks its checksum, and in the second the score is not a number.
  EXPECT_FALSE(ReadSummaryLine("frames=14400 level=3 score=2350 lives=-3", read));
  EXPECT_FALSE(ReadSummaryLine("frames=14400 level=3 score=-- lives=-3 checksum=0", read));
}

}  // namespace
