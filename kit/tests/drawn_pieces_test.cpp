// A clear writes only the pieces of a frame that were drawn on since the last
// one; every way of drawing must say where it drew, or its pixels would stay
// on the screen two frames later.
#include "kit/draw2d/drawn_pieces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/draw2d/draw2d_internal.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "kit/tests/test_images.h"
#include "kit/window/letterbox.h"
#include "testsupport/files.h"
#include "testsupport/headless_kit.h"
#include "testsupport/temp_directory.h"

namespace {

using kit::detail::DrawnPieces;

// ---- The record of drawn pieces ----------------------------------------------

constexpr int FrameWidth = 40;  // two whole pieces of 16 and half of a third
constexpr int FrameRows = 3;
constexpr uint32_t Clear = 0xFF000000u;
// Must differ from Clear, since Written tells the two apart by colour alone.
constexpr uint32_t Untouched = 0xFF123456u;

// A frame small enough to show as text, with its pixels and its record side by side as plain
// members, so the record can be tested without a window or a running kit.
struct SmallFrame {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(FrameWidth * FrameRows, 0u);
  // Starts out as unknown, so the first ClearTo writes the whole frame whatever has been marked;
  // tests that look at single pieces must clear once beforehand.
  DrawnPieces pieces = kit::detail::UnknownPieces(FrameWidth, FrameRows);

  void ClearTo(uint32_t argb) {
    // The row length is passed in bytes: 40 pixels of 4 bytes make 160, with no padding between
    // rows.
    kit::detail::ClearDrawnPieces(pieces, reinterpret_cast<uint8_t*>(pixels.data()), FrameWidth * 4,
                                  argb);
  }
  // Every pixel set behind the record's back, so that a clear shows which it wrote.
  void Paint(uint32_t argb) { std::fill(pixels.begin(), pixels.end(), argb); }
  // Row by row, '#' for a pixel the clear wrote and '.' for one it left.
  std::vector<std::string> Written() const {
    std::vector<std::string> rows;
    for (int y = 0; y < FrameRows; ++y) {
      std::string row;
      // Looks for the Clear colour only, so the last ClearTo before this must have used Clear.
      for (int x = 0; x < FrameWidth; ++x) row += pixels[y * FrameWidth + x] == Clear ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }
};

const std::string None(FrameWidth, '.');
const std::string All(FrameWidth, '#');
// A piece is cleared as a unit, so a single marked pixel brings all 16 of its columns. The third
// piece is cut off by the frame's edge and holds only columns 32 to 39.
const std::string FirstPiece = std::string(16, '#') + std::string(24, '.');
const std::string SecondPiece = std::string(16, '.') + std::string(16, '#') + std::string(8, '.');
const std::string LastTwoPieces = std::string(16, '.') + std::string(24, '#');
const std::string LastPiece = std::string(32, '.') + std::string(8, '#');

struct MarkCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // and underscores.
  const char* name;
  std::function<void(DrawnPieces&)> mark;
  std::vector<std::string> written;
};

class DrawnPiecesTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(DrawnPiecesTest, AClearWritesTheDrawnPiecesAndNothingElse) {
  SmallFrame frame;
  // Turns the unknown record into a known one: everything in the Clear colour, nothing drawn.
  // Without this the second clear would write the whole frame and the marks would make no
  // difference.
  frame.ClearTo(Clear);
  frame.Paint(Untouched);
  // Marked after the paint and before the second clear, so the pieces that turn back to Clear are
  // those this call recorded.
  GetParam().mark(frame.pieces);
  frame.ClearTo(Clear);
  EXPECT_EQ(frame.Written(), GetParam().written);
}

// Row marks take a start and an end that is not included: 17 to 18 is one pixel in the second
// piece, and 30 to 40 touches the second and the third. Area marks take a corner and a size, so
// -5, -5, 10, 100 covers columns up to 4 and runs past all three rows. Whatever lies outside is
// cut off, not refused.
INSTANTIATE_TEST_SUITE_P(
    Marks, DrawnPiecesTest,
    ::testing::Values(
        MarkCase{"Nothing", [](DrawnPieces&) {}, {None, None, None}},
        MarkCase{"OnePixel",
                 [](DrawnPieces& p) { kit::detail::MarkDrawnRow(p, 1, 17, 18); },
                 {None, SecondPiece, None}},
        MarkCase{"ToTheRowsEnd",
                 [](DrawnPieces& p) { kit::detail::MarkDrawnRow(p, 0, 30, 40); },
                 {LastTwoPieces, None, None}},
        MarkCase{"PastTheRowsEnd",
                 [](DrawnPieces& p) { kit::detail::MarkDrawnRow(p, 2, 35, 900); },
                 {None, None, LastPiece}},
        MarkCase{"AreaOverTheTopLeftCorner",
                 [](DrawnPieces& p) { kit::detail::MarkDrawnArea(p, -5, -5, 10, 100); },
                 {FirstPiece, FirstPiece, FirstPiece}},
        MarkCase{"OffTheFrame",
                 [](DrawnPieces& p) {
                   // Each mark only just misses: the first starts one column past the last, the
                   // second ends on the row above the first, then come the rows directly below and
                   // above the frame, and last an empty range.
                   kit::detail::MarkDrawnArea(p, 40, 0, 5, 5);
                   kit::detail::MarkDrawnArea(p, 0, -3, 40, 3);
                   kit::detail::MarkDrawnRow(p, 3, 0, 40);
                   kit::detail::MarkDrawnRow(p, -1, 0, 40);
                   kit::detail::MarkDrawnRow(p, 0, 20, 20);
                 },
                 {None, None, None}},
        MarkCase{
            "Everything", [](DrawnPieces& p) { kit::detail::MarkAllDrawn(p); }, {All, All, All}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawnPiecesClearTest, AFrameOfUnknownPixelsIsClearedWhole) {
  SmallFrame frame;
  frame.Paint(Untouched);
  frame.ClearTo(Clear);
  EXPECT_EQ(frame.Written(), (std::vector<std::string>{All, All, All}));
}

// The record has to remember the colour of its last clear. Nothing is marked here, yet skipping
// unmarked pieces would leave them in the old colour.
TEST(DrawnPiecesClearTest, AnotherColourIsWrittenEverywhere) {
  SmallFrame frame;
  frame.ClearTo(0xFFFFFFFFu);
  frame.Paint(Untouched);
  frame.ClearTo(Clear);
  EXPECT_EQ(frame.Written(), (std::vector<std::string>{All, All, All}));
}

TEST(DrawnPiecesClearTest, AClearForgetsWhatItCleared) {
  SmallFrame frame;
  // Gets the unknown state out of the way, so that the mark on the next line is the one thing the
  // second clear has to forget.
  frame.ClearTo(Clear);
  kit::detail::MarkDrawnRow(frame.pieces, 0, 0, 40);
  frame.ClearTo(Clear);
  frame.Paint(Untouched);
  // If the mark had survived the clear before it, the first row would be written again here.
  frame.ClearTo(Clear);
  EXPECT_EQ(frame.Written(), (std::vector<std::string>{None, None, None}));
}

// ---- Every way of drawing into the back buffer -------------------------------

// A model of one white square 40 across at the origin, and a red line from it
// (drawn in wire frame only).
const char* const SquareWithLine =
    "Metasequoia Document\nFormat Text Ver 1.0\n\n"
    "Material 2 {\n\t\"w\" col(1 1 1 1)\n\t\"r\" col(1 0 0 1)\n}\n"
    "Object \"o\" {\n\tvertex 5 {\n"
    "\t\t0 0 0\n\t\t40 0 0\n\t\t40 -40 0\n\t\t0 -40 0\n\t\t90 -90 0\n\t}\n"
    "\tface 2 {\n\t\t4 V(0 1 2 3) M(0) UV(0 0 1 0 1 1 0 1)\n\t\t2 V(2 4) M(1)\n\t}\n}\nEof\n";

struct Pictures {
  // Handles stay -1 until SetUp has loaded them, and it checks each one before a case may draw.
  int solid = -1;   // 24 x 16, opaque
  int sparse = -1;  // 64 x 64, three opaque pixels on transparency
  int model = -1;
};

struct DrawingCase {
  const char* name;
  std::function<void(const Pictures&)> draw;
};

// Leaves out the top byte, so opaque black counts as black. The back buffer is asked for on each
// call, because presenting a frame can change which surface that is. Rows are stepped by the
// surface's pitch, which may be wider than its pixels.
int CountNotBlack() {
  const SDL_Surface* back = kit::detail::BackBuffer();
  int count = 0;
  for (int y = 0; y < back->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(back->pixels) +
                                                        y * back->pitch);
    for (int x = 0; x < back->w; ++x) count += (row[x] & 0xFFFFFFu) != 0 ? 1 : 0;
  }
  return count;
}

// ChangedPiecesTest builds on this fixture with TEST_F and so has no parameter; GetParam may be
// called in the TEST_P body but not in the set-up or tear-down.
class DrawingLeavesNoTraceTest : public testsupport::HeadlessKitTest,
                                 public ::testing::WithParamInterface<DrawingCase> {
 protected:
  void SetUp() override {
    HeadlessKitTest::SetUp();
    ASSERT_TRUE(kit_test::WriteSolidPng("solid.png", 24, 16, 0xFF40C0FFu));
    // Three lone pixels with wide transparent gaps between them: a drawing routine that skips
    // transparent pixels still has to record each of these places.
    ASSERT_TRUE(kit_test::WritePng("sparse.png", 64, 64, [](int x, int y) {
      return (x == 3 && y == 5) || (x == 60 && y == 1) || (x == 30 && y == 62) ? 0xFFFFFFFFu : 0u;
    }));
    testsupport::WriteFile("square.mqo", SquareWithLine);
    pictures.solid = LoadGraph("solid.png");
    pictures.sparse = LoadGraph("sparse.png");
    pictures.model = MV1LoadModel("square.mqo");
    ASSERT_NE(pictures.solid, -1);
    ASSERT_NE(pictures.sparse, -1);
    ASSERT_NE(pictures.model, -1);
  }
  void TearDown() override {
    // The blitter choice and the blend mode are settings of the kit, not of a picture, and the
    // additive case leaves its mode switched on.
    kit::UseSdlBlitter(false);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
  }

  testsupport::TempWorkingDirectory directory;
  Pictures pictures;
};

// The drawing is presented, a blank frame after it, and the buffer it was drawn
// in is cleared again for the frame after that: nothing of it may remain.
TEST_P(DrawingLeavesNoTraceTest, TwoFramesLaterTheClearedBufferIsBlack) {
  // Starts from a black buffer, so whatever is counted next comes from the case alone.
  ClearDrawScreen();
  GetParam().draw(pictures);
  // Without this, a case that drew nothing, or drew off the screen, would pass at the end without
  // proving anything.
  ASSERT_GT(CountNotBlack(), 0) << "the case draws nothing";
  ASSERT_NE(kit::detail::KeepPresentedFrame(), nullptr);
  // Draws nothing, so the other buffer goes through a frame of its own and the one holding the
  // drawing comes round again.
  ClearDrawScreen();
  ASSERT_NE(kit::detail::KeepPresentedFrame(), nullptr);
  // The clear under test. It trusts the marks made while drawing, so pixels from a routine that
  // recorded too small an area are still there to be counted on the next line.
  ClearDrawScreen();
  EXPECT_EQ(CountNotBlack(), 0);
}

// The switch is on for this one drawing only; the clears and presents that follow run with the
// kit's usual choice.
void WithSdlBlitter(const std::function<void()>& draw) {
  kit::UseSdlBlitter(true);
  draw();
  kit::UseSdlBlitter(false);
}

// Many cases hang over an edge, where marks have to be cut to the frame: the 24 by 16 picture at
// (630, 470) would reach (654, 486). The sparse one at (600, -2) shows two of its three pixels, at
// (603, 3) and (630, 60), as the third lands at (660, -1), off the screen.
INSTANTIATE_TEST_SUITE_P(
    Drawings, DrawingLeavesNoTraceTest,
    ::testing::Values(
        DrawingCase{"Picture", [](const Pictures& p) { DrawGraph(630, 470, p.solid, TRUE); }},
        DrawingCase{"SparsePicture", [](const Pictures& p) { DrawGraph(600, -2, p.sparse, TRUE); }},
        DrawingCase{"TurnedAndScaled",
                    [](const Pictures& p) { DrawRotaGraph(5, 240, 2.5, 0.7, p.solid, TRUE); }},
        DrawingCase{"Added",
                    [](const Pictures& p) {
                      // Stays in force until TearDown, so the later clears run under additive mode
                      // and must still write plain black instead of adding it.
                      SetDrawBlendMode(DX_BLENDMODE_ADD, 200);
                      DrawRotaGraph(320, 240, 1.0, 2.0, p.solid, TRUE, TRUE);
                    }},
        DrawingCase{"MirroredAndStretched",
                    [](const Pictures& p) { DrawExtendGraph(300, 90, 200, 20, p.solid, TRUE); }},
        DrawingCase{"TurnedBySdl",
                    [](const Pictures& p) {
                      // At three times its size the picture is 72 by 48, and turned about (600,
                      // 20) it passes both the top and the right edge.
                      WithSdlBlitter([&] { DrawRotaGraph(600, 20, 3.0, 0.4, p.solid, TRUE); });
                    }},
        DrawingCase{"Pixel", [](const Pictures&) { DrawPixel(639, 479, GetColor(255, 255, 0)); }},
        DrawingCase{
            "Box", [](const Pictures&) { DrawBox(-10, 300, 120, 400, GetColor(0, 255, 0), TRUE); }},
        DrawingCase{"BoxOutline",
                    [](const Pictures&) { DrawBox(600, 5, 500, 60, GetColor(0, 255, 0), FALSE); }},
        DrawingCase{"Text",
                    [](const Pictures&) {
                      DrawFormatString(590, 470, GetColor(255, 255, 255), "Ferrow %d", 7);
                    }},
        DrawingCase{"TextBySdl",
                    [](const Pictures&) {
                      WithSdlBlitter([] { DrawFormatString(0, 0, GetColor(255, 0, 255), "LIFE"); });
                    }},
        DrawingCase{"ModelWithAnEdge",
                    [](const Pictures& p) {
                      MV1SetPosition(p.model, VGet(300, 300, 0));
                      MV1DrawModel(p.model);
                    }},
        DrawingCase{"ModelInWireFrame",
                    [](const Pictures& p) {
                      // Brings in the line from (40, -40) to (90, -90), which lies wholly outside
                      // the square; marks worked out from the square alone would miss it.
                      MV1SetWireFrameDrawFlag(p.model, TRUE);
                      MV1SetPosition(p.model, VGet(300, 300, 0));
                      MV1DrawModel(p.model);
                    }},
        DrawingCase{"ModelReachingFarOffTheScreen",
                    [](const Pictures& p) {
                      // The square grows to 20000 across, with its corners far outside the screen
                      // and the screen inside it, so the marks must come from the part that is
                      // visible and not from where the corners fall.
                      MV1SetScale(p.model, VGet(500, 500, 1));
                      MV1SetPosition(p.model, VGet(-3000, 3000, 0));
                      MV1DrawModel(p.model);
                    }},
        DrawingCase{"Billboard",
                    [](const Pictures& p) {
                      DrawBillboard3D(VGet(100, 100, 0), 0.5f, 0.5f, 60, 0.3f, p.solid, TRUE);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Showing only what changed -----------------------------------------------

// A window picture kept up to date as a present does: the first frame copied
// whole, every later one only where the back buffer may differ from the kept
// frame. After each present it must show exactly the presented frame.
class ChangedPiecesTest : public DrawingLeavesNoTraceTest {
 protected:
  // Stands in for the window's own pixels and keeps them between presents, so a piece wrongly left
  // out of a copy shows up as old picture.
  std::vector<uint32_t> window = std::vector<uint32_t>(ScreenWidth * ScreenHeight, 0u);
  bool windowFilled = false;

  // Brings the window up to date with the back buffer and presents it; false
  // when the back buffer could not say what changed.
  bool Present() {
    const SDL_Surface* back = kit::detail::BackBuffer();
    const kit::detail::ConstPixelRows source{static_cast<const uint8_t*>(back->pixels), back->w,
                                             back->h, back->pitch};
    const kit::detail::PixelRows target{reinterpret_cast<uint8_t*>(window.data()), ScreenWidth,
                                        ScreenHeight, ScreenWidth * 4};
    std::vector<uint64_t> changed;
    // Must be asked before KeepPresentedFrame below, which makes this very frame the kept one and
    // leaves nothing earlier to compare with.
    const bool known = kit::detail::PiecesChangedSinceKeptFrame(changed);
    // One 64-bit mask per row, a bit for each piece of 16 pixels: a row of 640 needs 40 of them.
    // All bits set means copy the whole row. The first present needs that even when the changes
    // are known, because the window does not hold the kept frame yet.
    if (!known || !windowFilled) changed.assign(ScreenHeight, ~uint64_t{0});
    kit::detail::CopyChangedPieces(source, target, {0, 0, ScreenWidth, ScreenHeight}, changed);
    windowFilled = true;
    EXPECT_NE(kit::detail::KeepPresentedFrame(), nullptr);
    // Tells whether the record knew the changes, not whether the whole frame was copied; a first
    // present may return true and still have copied everything.
    return known;
  }
  // The first pixel where the window differs from the kept frame, or "none".
  std::string FirstDifference() const {
    // Valid after Present, when the kept frame is the one just shown.
    const SDL_Surface* kept = kit::detail::KeptFrame();
    for (int y = 0; y < ScreenHeight; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(
          static_cast<const uint8_t*>(kept->pixels) + y * kept->pitch);
      for (int x = 0; x < ScreenWidth; ++x) {
        // Compares all 32 bits, the top byte included, so the copy must be exact.
        if (row[x] != window[(static_cast<size_t>(y) * ScreenWidth) + static_cast<size_t>(x)]) {
          return std::to_string(x) + "," + std::to_string(y);
        }
      }
    }
    return "none";
  }
};

TEST_F(ChangedPiecesTest, TheWindowShowsEveryFrameOfMovingPictures) {
  for (int frame = 0; frame < 6; ++frame) {
    ClearDrawScreen();
    // Moves 100 across and 40 down each frame, from (60, 100) to (160, 140) and on. The pieces it
    // has left need copying as much as those it has reached, or a trail would stay in the window.
    DrawRotaGraph(60 + 100 * frame, 100 + 40 * frame, 2.0, 0.3 * frame, pictures.solid, TRUE);
    DrawGraph(500 - 90 * frame, 300, pictures.sparse, TRUE);
    DrawFormatString(10 * frame, 460, GetColor(255, 255, 255), "SCORE %d", frame * 100);
    MV1SetPosition(pictures.model, VGet(400.0f - 50 * frame, 200, 0));
    MV1DrawModel(pictures.model);
    const bool known = Present();
    // The first frame has no presented frame of this test before it, so its answer is left open.
    // From the second on the record must know, or each present would copy the whole frame and the
    // test would prove little.
    if (frame > 0) {
      EXPECT_TRUE(known) << "frame " << frame;
    }
    // Stops at the first bad frame, since a stale piece could linger and fail the later ones as
    // well.
    ASSERT_EQ(FirstDifference(), "none") << "frame " << frame;
  }
}

TEST_F(ChangedPiecesTest, AFrameDrawnOverThePresentedOneIsShownWhole) {
  // Without a clear, the next frame starts from the presented picture.
  ClearDrawScreen();
  DrawBox(100, 100, 200, 200, GetColor(255, 0, 0), TRUE);
  Present();
  // Overlaps the red box from (150, 150) to (200, 200) and goes beyond it, so the window must take
  // up the new blue and still show the rest of the red.
  DrawBox(150, 150, 300, 300, GetColor(0, 0, 255), TRUE);
  Present();
  EXPECT_EQ(FirstDifference(), "none");
}

TEST_F(ChangedPiecesTest, AnotherClearColourMeansAnythingMayHaveChanged) {
  ClearDrawScreen();
  DrawPixel(5, 5, GetColor(255, 255, 255));
  Present();
  // Changes pixels all over the frame without drawing on any piece, so the marks alone would
  // report far too little.
  ASSERT_TRUE(kit::detail::FillBackBuffer(0xFF202020u));
  std::vector<uint64_t> changed;
  EXPECT_FALSE(kit::detail::PiecesChangedSinceKeptFrame(changed));
  // Asks the same question again and must get the same answer: were the change taken as known by
  // now, the window would keep the old colour outside the copied pieces.
  Present();
  EXPECT_EQ(FirstDifference(), "none");
}

}  // namespace
