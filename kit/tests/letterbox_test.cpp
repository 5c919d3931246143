#include "kit/window/letterbox.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kit::detail::FitPicture;
using kit::detail::PictureRect;

TEST(FitPicture, WholeFactorWhereItFitsOtherwiseTheLargestFitOfTheSameShape) {
  struct FitCase {
    int width, height;
    PictureRect place;
  };
  const FitCase cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1920, 1080, {320, 60, 1280, 960}},
      {2560, 1440, {320, 0, 1920, 1440}},
      {3840, 2160, {640, 120, 2560, 1920}},
      {800, 600, {80, 60, 640, 480}},
      // One pixel short of the next factor keeps the smaller one.
      {1279, 959, {319, 239, 640, 480}},
      // Very wide or very tall: the short side decides the factor.
      {3000, 500, {1180, 10, 640, 480}},
      {700, 2000, {30, 760, 640, 480}},
      // Smaller than the picture: the largest 4:3 fit.
      {600, 400, {33, 0, 533, 400}},
      {320, 240, {0, 0, 320, 240}},
      {639, 480, {0, 0, 639, 479}},
      {640, 479, {1, 0, 638, 479}},
      {500, 800, {0, 212, 500, 375}},
      {1, 1, {0, 0, 1, 0}},
      // Nothing to show in.
      {0, 480, {0, 0, 0, 0}},
      {640, 0, {0, 0, 0, 0}},
      {-5, -5, {0, 0, 0, 0}},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(FitPicture(c.width, c.height, 640, 480), c.place) << c.width << "x" << c.height;
  }
}

TEST(FitPicture, StaysInsideAndKeepsTheProportionsForEverySmallWindow) {
  for (int width = 1; width < 700; width += 7) {
    for (int height = 1; height < 560; height += 11) {
      const PictureRect place = FitPicture(width, height, 640, 480);
      ASSERT_GE(place.x, 0);
      ASSERT_GE(place.y, 0);
      ASSERT_LE(place.x + place.width, width) << width << "x" << height;
      ASSERT_LE(place.y + place.height, height) << width << "x" << height;
      // Width and height within a pixel of 4:3, and one of them fills the window
      // unless a whole factor was used.
      ASSERT_LE(std::abs(place.width * 3 - place.height * 4), 4) << width << "x" << height;
      const bool whole = place.width % 640 == 0 && place.width == place.height / 3 * 4;
      ASSERT_TRUE(whole || place.width == width || place.height == height)
          << width << "x" << height;
    }
  }
}

// ---- The scaler on plain pixel buffers ------------------------------------

// Each source pixel holds its own position, so the target tells where it came from.
uint32_t SourcePixel(int x, int y) { return 0xFF000000u | (uint32_t(x) << 12) | uint32_t(y); }
int SourceX(uint32_t pixel) { return int((pixel >> 12) & 0xFFF); }
int SourceY(uint32_t pixel) { return int(pixel & 0xFFF); }

constexpr uint32_t Untouched = 0x12345678u;
constexpr uint32_t Black = 0xFF000000u;

struct Picture {
  int width, height;
  std::vector<uint32_t> pixels;
  explicit Picture(int w, int h) : width(w), height(h), pixels(size_t(w) * h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[size_t(y) * w + x] = SourcePixel(x, y);
  }
  kit::detail::ConstPixelRows Rows() const {
    return {reinterpret_cast<const uint8_t*>(pixels.data()), width, height,
            int(width * sizeof(uint32_t))};
  }
};

// A window surface whose rows are padded past their width, as real ones can be
// (or not, when padding is 0).
struct Surface {
  int padding;
  int width, height;
  std::vector<uint32_t> pixels;
  Surface(int w, int h, int rowPadding = 3)
      : padding(rowPadding), width(w), height(h), pixels(size_t(w + rowPadding) * h, Untouched) {}
  kit::detail::PixelRows Rows() {
    return {reinterpret_cast<uint8_t*>(pixels.data()), width, height,
            int((width + padding) * sizeof(uint32_t))};
  }
  uint32_t At(int x, int y) const { return pixels[size_t(y) * (width + padding) + x]; }
  bool PaddingUntouched() const {
    for (int y = 0; y < height; ++y)
      for (int x = width; x < width + padding; ++x)
        if (pixels[size_t(y) * (width + padding) + x] != Untouched) return false;
    return true;
  }
};

bool Inside(const PictureRect& place, int x, int y) {
  return x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
}

TEST(ScaleNearest, WholeFactorsRepeatEachPixelAsASquareBlock) {
  const Picture picture(64, 48);
  struct ScaleCase {
    int width, height, padding;
  };
  // Unpadded rows as wide as the picture follow each other in both buffers.
  for (const ScaleCase c : {ScaleCase{64, 48, 3}, ScaleCase{150, 100, 3}, ScaleCase{200, 150, 3},
                            ScaleCase{256, 200, 3}, ScaleCase{350, 260, 3}, ScaleCase{64, 48, 0},
                            ScaleCase{64, 60, 0}, ScaleCase{70, 48, 0}}) {
    Surface surface(c.width, c.height, c.padding);
    const PictureRect place = FitPicture(c.width, c.height, 64, 48);
    const int factor = place.width / 64;
    ASSERT_GE(factor, 1);
    kit::detail::ScaleNearest(picture.Rows(), surface.Rows(), place);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const uint32_t pixel = surface.At(x, y);
        if (!Inside(place, x, y)) {
          ASSERT_EQ(pixel, Untouched) << x << "," << y;
          continue;
        }
        ASSERT_EQ(pixel, SourcePixel((x - place.x) / factor, (y - place.y) / factor))
            << c.width << "x" << c.height << " at " << x << "," << y;
      }
    }
    EXPECT_TRUE(surface.PaddingUntouched());
  }
}

TEST(ScaleNearest, ShrinkingKeepsWholePixelsOnOneGridFromEdgeToEdge) {
  const Picture picture(640, 480);
  Surface surface(600, 400);
  const PictureRect place = FitPicture(600, 400, 640, 480);
  kit::detail::ScaleNearest(picture.Rows(), surface.Rows(), place);

  // Every column shows one source column in every row, and every row one source row.
  std::vector<int> columnSource(size_t(place.width), -1);
  std::vector<int> rowSource(size_t(place.height), -1);
  for (int y = 0; y < place.height; ++y) {
    for (int x = 0; x < place.width; ++x) {
      const uint32_t pixel = surface.At(place.x + x, place.y + y);
      ASSERT_EQ(pixel >> 24, 0xFFu) << "not a source pixel at " << x << "," << y;
      int& column = columnSource[size_t(x)];
      int& row = rowSource[size_t(y)];
      if (column < 0) column = SourceX(pixel);
      if (row < 0) row = SourceY(pixel);
      ASSERT_EQ(SourceX(pixel), column) << x << "," << y;
      ASSERT_EQ(SourceY(pixel), row) << x << "," << y;
    }
  }
  // From the first source pixel to the last, in order, skipping at most one.
  for (const auto* sources : {&columnSource, &rowSource}) {
    EXPECT_EQ(sources->front(), 0);
    for (size_t i = 1; i < sources->size(); ++i) {
      const int step = (*sources)[i] - (*sources)[i - 1];
      ASSERT_TRUE(step == 1 || step == 2) << i;
    }
  }
  EXPECT_GE(columnSource.back(), 638);
  EXPECT_GE(rowSource.back(), 478);
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 600; ++x) {
      if (!Inside(place, x, y)) {
        ASSERT_EQ(surface.At(x, y), Untouched) << x << "," << y;
      }
    }
  }
}

// 640x480 into the 533x400 that a 600x400 window leaves it: each picture
// column is 640/533 source columns wide and shows the source column its left
// edge falls in, source column floor(x * 640 / 533) (row y likewise, floor(y *
// 480 / 400)). The values are worked out by hand: 179 * 640 = 114560 =
// 533 * 214 + 498, so column 179 shows 214; the last column, 532, starts
// 426/533 of the way into source column 638 and shows that, not 639.
TEST(ScaleNearest, EachColumnAndRowShowsTheSourcePixelItsLeftEdgeFallsIn) {
  const Picture picture(640, 480);
  Surface surface(600, 400);
  const PictureRect place = FitPicture(600, 400, 640, 480);
  ASSERT_EQ(place.width, 533);
  ASSERT_EQ(place.height, 400);
  kit::detail::ScaleNearest(picture.Rows(), surface.Rows(), place);
  struct Shown {
    int at, source;
  };
  for (const Shown column : {Shown{0, 0}, Shown{1, 1}, Shown{5, 6}, Shown{6, 7}, Shown{178, 213},
                             Shown{179, 214}, Shown{180, 216}, Shown{184, 220}, Shown{266, 319},
                             Shown{267, 320}, Shown{400, 480}, Shown{528, 633}, Shown{532, 638}}) {
    for (const int y : {0, 199, 399}) {
      EXPECT_EQ(SourceX(surface.At(place.x + column.at, place.y + y)), column.source)
          << "column " << column.at << " in row " << y;
    }
  }
  for (const Shown row :
       {Shown{0, 0}, Shown{1, 1}, Shown{4, 4}, Shown{5, 6}, Shown{6, 7}, Shown{399, 478}}) {
    for (const int x : {0, 179, 532}) {
      EXPECT_EQ(SourceY(surface.At(place.x + x, place.y + row.at)), row.source)
          << "row " << row.at << " in column " << x;
    }
  }
}

TEST(ScaleNearest, APlaceOutsideTheTargetIsNotDrawn) {
  const Picture picture(64, 48);
  Surface surface(100, 100);
  for (const PictureRect place :
       {PictureRect{-1, 0, 64, 48}, PictureRect{40, 0, 64, 48}, PictureRect{0, 60, 64, 48}}) {
    kit::detail::ScaleNearest(picture.Rows(), surface.Rows(), place);
  }
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(surface.At(x, y), Untouched);
}

TEST(FillOutside, PaintsAroundThePictureAndLeavesItAlone) {
  struct FillCase {
    int width, height;
  };
  for (const FillCase c :
       {FillCase{192, 108}, FillCase{64, 48}, FillCase{60, 40}, FillCase{50, 100}}) {
    Surface surface(c.width, c.height);
    const PictureRect place = FitPicture(c.width, c.height, 64, 48);
    kit::detail::FillOutside(surface.Rows(), place, Black);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        ASSERT_EQ(surface.At(x, y), Inside(place, x, y) ? Untouched : Black)
            << c.width << "x" << c.height << " at " << x << "," << y;
      }
    }
    EXPECT_TRUE(surface.PaddingUntouched());
  }
  Surface surface(30, 20);
  kit::detail::FillOutside(surface.Rows(), PictureRect{}, Black);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(surface.At(x, y), Black);
}

}  // namespace

namespace {

// A 40 x 2 source of distinct pixels copied into a 50 x 4 target of zeros at
// (5, 1): which target pixels took a source pixel, row by row.
struct PieceCopy {
  std::vector<uint32_t> source = std::vector<uint32_t>(40 * 2);
  std::vector<uint32_t> target = std::vector<uint32_t>(50 * 4, 0u);
  kit::detail::RowSpan rows;

  PieceCopy(const std::vector<uint64_t>& changed, kit::detail::PictureRect place) {
    for (size_t i = 0; i < source.size(); ++i) source[i] = 0xFF000000u + static_cast<uint32_t>(i);
    const kit::detail::ConstPixelRows from{reinterpret_cast<const uint8_t*>(source.data()), 40, 2,
                                           40 * 4};
    const kit::detail::PixelRows to{reinterpret_cast<uint8_t*>(target.data()), 50, 4, 50 * 4};
    rows = kit::detail::CopyChangedPieces(from, to, place, changed);
  }
  std::vector<std::string> Copied() const {
    std::vector<std::string> lines;
    for (int y = 0; y < 4; ++y) {
      std::string line;
      for (int x = 0; x < 50; ++x) {
        const uint32_t pixel = target[(static_cast<size_t>(y) * 50) + static_cast<size_t>(x)];
        // Source pixel (x - 5, y - 1) belongs at (x, y) of the place at (5, 1).
        const bool inPlace = y >= 1 && y < 3 && x >= 5 && x < 45;
        const bool fromSource =
            inPlace &&
            pixel == source[(static_cast<size_t>(y - 1) * 40) + static_cast<size_t>(x - 5)];
        line += pixel == 0 ? '.' : fromSource ? '#' : '?';
      }
      lines.push_back(line);
    }
    return lines;
  }
};

const std::string Blank(50, '.');

}  // namespace

TEST(CopyChangedPieces, CopiesTheMarkedPiecesToTheSamePixelsOfThePlace) {
  // Row 0: the first piece; row 1: the second and the third, which the
  // source's width cuts to 8 pixels.
  const PieceCopy copy({0b001, 0b110}, {5, 1, 40, 2});
  EXPECT_EQ(copy.Copied(), (std::vector<std::string>{
                               Blank,
                               "....." + std::string(16, '#') + std::string(29, '.'),
                               std::string(21, '.') + std::string(24, '#') + ".....",
                               Blank,
                           }));
  EXPECT_EQ(copy.rows.top, 0);
  EXPECT_EQ(copy.rows.bottom, 2);
}

TEST(CopyChangedPieces, NothingMarkedCopiesNothingAndSendsNoRows) {
  const PieceCopy copy({0, 0}, {5, 1, 40, 2});
  EXPECT_EQ(copy.Copied(), (std::vector<std::string>{Blank, Blank, Blank, Blank}));
  EXPECT_EQ(copy.rows.top, copy.rows.bottom);
}

TEST(CopyChangedPieces, OnlyAnUnscaledPlaceInsideTheTargetIsCopiedInto) {
  for (const kit::detail::PictureRect place :
       {kit::detail::PictureRect{5, 1, 80, 4}, kit::detail::PictureRect{11, 1, 40, 2},
        kit::detail::PictureRect{5, 3, 40, 2}, kit::detail::PictureRect{-1, 0, 40, 2}}) {
    const PieceCopy copy({~uint64_t{0}, ~uint64_t{0}}, place);
    EXPECT_EQ(copy.Copied(), (std::vector<std::string>{Blank, Blank, Blank, Blank}))
        << place.x << "," << place.y << " " << place.width << "x" << place.height;
    EXPECT_EQ(copy.rows.top, copy.rows.bottom);
  }
}
