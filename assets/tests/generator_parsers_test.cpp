// The readers of the hand-written sources: faults in a sprite, the font, the
// story or the note file must stop the build with the file and line to fix.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "assets/generator/models.h"
#include "assets/generator/music.h"
#include "assets/generator/pixel_font.h"
#include "assets/generator/sprite_grid.h"

namespace assetgen {
namespace {

// Runs a parse that must fail and gives its message.
template <typename Parse>
std::string FailureOf(Parse parse) {
  try {
    // Only std::runtime_error counts as a reported fault; an exception of another type leaves this
    // function and fails the test by itself.
    parse();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  // None of the expected texts contains this answer, so a parse that wrongly succeeds fails the
  // search in the caller.
  return "(no error)";
}

TEST(SpriteGridTest, ReadsPaletteColoursAlphaAndTransparency) {
  const SpriteGrid sprite = ParseSpriteGrid(
      "# a comment\npalette\n. transparent\nW ffffff\ng 808080 128\ngrid\n.W\ngW\n", "t");
  const Image image = SpriteToImage(sprite);
  ASSERT_EQ(image.width, 2);
  ASSERT_EQ(image.height, 2);
  // Pixels are addressed as x, y from the top left, so the rows ".W" and "gW" put the dot at 0, 0
  // and the g at 0, 1. W names no alpha and must come out opaque, while g carries its own 128.
  EXPECT_EQ(PixelAt(image, 0, 0).a, 0);
  EXPECT_EQ(PixelAt(image, 1, 0).r, 255);
  EXPECT_EQ(PixelAt(image, 1, 0).a, 255);
  EXPECT_EQ(PixelAt(image, 0, 1).g, 0x80);
  EXPECT_EQ(PixelAt(image, 0, 1).a, 128);
}

TEST(SpriteGridTest, RejectsFaultsNamingTheLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"palette\n. transparent\nW ffffff\ngrid\n.W.\n.W\n", "sprite:6: ragged row"},
      {"palette\n. transparent\ngrid\n.X\n", "sprite:4: unknown palette char 'X' in column 2"},
      {"grid\n..\n", "sprite:1: grid before any palette"},
      {"palette\nW fffff\ngrid\nW\n", "sprite:2: colour must be six hex digits"},
      {"palette\nW ffffff\nW 000000\ngrid\nW\n", "sprite:3: palette char 'W' defined twice"},
      {"palette\nW ffffff 300\ngrid\nW\n", "sprite:2: alpha must be 0..255"},
      {"palette\nW ffffff\ngrid\n", "no grid rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The parse is run again for the streamed message, but only when the expectation fails.
    EXPECT_NE(FailureOf([&] { ParseSpriteGrid(c.text, "sprite"); }).find(c.expected),
              std::string::npos)
        << FailureOf([&] { ParseSpriteGrid(c.text, "sprite"); });
  }
}

TEST(PixelFontTest, SetsTextWithOnePixelBetweenGlyphs) {
  const PixelFont font = ParseFont("size 2 2\nglyph A\n##\n#.\nglyph space\n..\n..\n", "f");
  const TextMask mask = RenderText(font, "A A");
  // Three glyphs of 2 pixels and two gaps of 1 make 8, so the second A starts at column 6.
  EXPECT_EQ(mask.width, 8);
  EXPECT_TRUE(InkAt(mask, 0, 1));
  EXPECT_FALSE(InkAt(mask, 1, 1));
  EXPECT_FALSE(InkAt(mask, 2, 0));  // the gap
  EXPECT_TRUE(InkAt(mask, 6, 0));
  // The font has no glyph B, and text that needs one must throw rather than leave a hole.
  EXPECT_THROW(RenderText(font, "AB"), std::runtime_error);
}

TEST(PixelFontTest, RejectsGlyphsOfTheWrongSize) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"size 2 2\nglyph A\n##\n", "f:3: glyph 'A' has 1 rows"},
      {"size 2 2\nglyph A\n###\n#.\n", "f:3: glyph row must be 2"},
      {"size 2 2\nglyph A\n##\n##\n##\n", "f:5: glyph 'A' too tall"},
      {"glyph A\n", "f:1: glyph before size"},
      {"size 2 2\nglyph AB\n", "f:2: glyph name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NE(FailureOf([&] { ParseFont(c.text, "f"); }).find(c.expected), std::string::npos)
        << FailureOf([&] { ParseFont(c.text, "f"); });
  }
}

TEST(StoryTest, KeepsParagraphGapsAndRejectsLinesTooWideForTheCrawl) {
  const auto lines = ParseStory("# title\nONE\n\nTWO\n\n\n", "s");
  // The comment and the trailing blank lines are dropped, but the blank between ONE and TWO stays
  // as an empty string: three lines in all.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "");
  EXPECT_NE(FailureOf([] { ParseStory(std::string(31, 'A'), "s"); }).find("s:1: line longer"),
            std::string::npos);
}

TEST(SongTest, NamesNotes) {
  // MIDI numbers: 12 x (octave + 1) plus the semitone above C, so A4 is 60 + 9 and A1 is 24 + 9.
  // The names that give -1 have a letter outside the scale, no octave, or one digit too many.
  EXPECT_EQ(ParseNoteName("A4"), 69);
  EXPECT_EQ(ParseNoteName("C4"), 60);
  EXPECT_EQ(ParseNoteName("C#4"), 61);
  EXPECT_EQ(ParseNoteName("A1"), 33);
  EXPECT_EQ(ParseNoteName("H4"), -1);
  EXPECT_EQ(ParseNoteName("A"), -1);
  EXPECT_EQ(ParseNoteName("A44"), -1);
}

TEST(SongTest, HoldsLengthenNotesAndPatternsRepeatToFillTheirRows) {
  const Song song = ParseSong(
      "tempo 150\npattern b bass\nA1 - - . C#2+E2 -*3 .*8\npattern k kick\nx . . . # four\n"
      "song\n2 b k\n",
      "n");
  // The bass line is 1 + 2 + 1 + 1 + 3 + 8 = 16 steps, one bar, and the song plays two bars. The #
  // in C#2 belongs to the note, while the one before "four" starts a comment.
  EXPECT_EQ(song.totalSteps, 32);
  int bassNotes = 0, kicks = 0;
  for (const NoteEvent& e : song.events) {
    if (e.instrument == Instrument::Kick) ++kicks;
    if (e.instrument != Instrument::Bass) continue;
    ++bassNotes;
    // Only the first pass is checked in detail: A1 with two holds lasts 3 steps, and the chord
    // with -*3 lasts 4.
    if (e.startStep == 0) {
      EXPECT_EQ(e.lengthSteps, 3);
    }
    if (e.startStep == 4) {
      EXPECT_EQ(e.lengthSteps, 4);
      EXPECT_EQ(e.notes, (std::vector<int>{37, 40}));
    }
  }
  // A chord is one event with several notes, so each of the two bars gives two bass events. The
  // kick pattern is only 4 steps long and repeats eight times over the 32 steps.
  EXPECT_EQ(bassNotes, 4);
  EXPECT_EQ(kicks, 8);
}

TEST(SongTest, RejectsFaultsNamingTheLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"pattern b bass\nA1 Q2\nsong\n1 b\n", "n:2: not a note: 'Q2'"},
      {"pattern k kick\nx y\nsong\n1 k\n", "n:2: drum step"},
      {"pattern b flute\n", "n:1: pattern needs a name and an instrument"},
      {"pattern b bass\nA1\nsong\n1 c\n", "n:4: no pattern 'c'"},
      {"pattern b bass\nA1\nsong\nfour b\n", "n:4: song row must start with a bar count"},
      {"pattern b bass\nA1*0\n", "n:2: bad repeat"},
      {"tempo 9000\n", "n:1: tempo"},
      {"pattern b bass\nA1\n", "the song has no rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NE(FailureOf([&] { ParseSong(c.text, "n"); }).find(c.expected), std::string::npos)
        << FailureOf([&] { ParseSong(c.text, "n"); });
  }
}

}  // namespace
}  // namespace assetgen
