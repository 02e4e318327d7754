#include "display/Surface.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "RecordingTextPainter.h"

namespace vscope {
namespace {

constexpr Rgb kPen = MakeRgb(1, 1, 1);
constexpr Rgb kBrush = MakeRgb(2, 2, 2);
constexpr Rgb kBack = MakeRgb(3, 3, 3);

// The surface as text, one string per row: '#' pen, 'o' brush, '.' background.
std::vector<std::string> Picture(const Surface& s) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < s.Height(); ++y) {
    std::string row;
    for (int32_t x = 0; x < s.Width(); ++x) {
      const Rgb p = s.Pixel(x, y);
      row += p == kPen ? '#' : p == kBrush ? 'o' : p == kBack ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

Surface Blank(int32_t w, int32_t h) {
  Surface s(w, h);
  s.SetPenColor(kBack);
  s.SetBrushColor(kBack);
  s.Rectangle(0, 0, w, h);
  s.SetPenColor(kPen);
  s.SetBrushColor(kBrush);
  s.TakeChanged();
  return s;
}

TEST(Surface, RectangleCoversX1ToX2Minus1WithPenOutlineAndBrushInside) {
  Surface s = Blank(7, 6);
  s.Rectangle(1, 1, 6, 5);
  EXPECT_EQ(Picture(s), (std::vector<std::string>{".......",  //
                                                  ".#####.",  //
                                                  ".#ooo#.",  //
                                                  ".#ooo#.",  //
                                                  ".#####.",  //
                                                  "......."}));
  EXPECT_EQ(s.TakeChanged(), (PixelRect{1, 1, 6, 5}));

  s = Blank(7, 6);
  s.SetBrushStyle(BrushStyle::Clear);
  s.Rectangle(6, 5, 1, 1);  // corners in either order
  EXPECT_EQ(Picture(s)[2], ".#...#.");
  s.SetBrushColor(kBrush);  // a brush colour makes the brush solid again
  EXPECT_EQ(s.GetBrushStyle(), BrushStyle::Solid);
}

TEST(Surface, RectangleIsClippedAtTheEdges) {
  Surface s = Blank(4, 3);
  s.Rectangle(-2, 1, 100, INT_MAX);
  EXPECT_EQ(Picture(s), (std::vector<std::string>{"....", "####", "oooo"}));
  s.Rectangle(2, 2, 2, 9);  // no width: nothing
  EXPECT_EQ(Picture(s)[2], "oooo");
}

TEST(Surface, LineLeavesOutItsEndPixelAndALineToThePenDrawsNothing) {
  Surface s = Blank(6, 3);
  s.MoveTo(1, 1);
  s.LineTo(4, 1);
  s.LineTo(4, 1);
  EXPECT_EQ(Picture(s), (std::vector<std::string>{"......", ".###..", "......"}));
  EXPECT_EQ(s.PenX(), 4);
  s.MoveTo(5, 2);
  s.LineTo(5, 0);
  EXPECT_EQ(Picture(s), (std::vector<std::string>{"......", ".###.#", ".....#"}));
}

TEST(Surface, ShallowAndSteepLinesTakeTheNearestPixelAndTheUpperOrLeftOneAtHalves) {
  Surface s = Blank(5, 4);
  s.MoveTo(0, 0);
  s.LineTo(4, 1);  // at x = 2 the line passes y = 0.5
  EXPECT_EQ(Picture(s), (std::vector<std::string>{"###..", "...#.", ".....", "....."}));
  s = Blank(5, 4);
  s.MoveTo(4, 3);
  s.LineTo(0, 0);  // slope 3/4: rows 3, 2.25, 1.5, 0.75 for x = 4..1
  EXPECT_EQ(Picture(s), (std::vector<std::string>{".....", ".##..", "...#.", "....#"}));
  s = Blank(4, 5);
  s.MoveTo(0, 0);
  s.LineTo(1, 4);  // steep: at y = 2 the line passes x = 0.5
  EXPECT_EQ(Picture(s), (std::vector<std::string>{"#...", "#...", "#...", ".#..", "...."}));
}

TEST(Surface, ALineAndItsReverseCoverTheSamePixelsApartFromTheirEnds) {
  for (int32_t x = 0; x <= 8; ++x) {
    for (int32_t y = 0; y <= 8; ++y) {
      Surface forward = Blank(9, 9);
      forward.MoveTo(4, 4);
      forward.LineTo(x, y);
      forward.SetPixel(x, y, kPen);
      Surface backward = Blank(9, 9);
      backward.MoveTo(x, y);
      backward.LineTo(4, 4);
      backward.SetPixel(4, 4, kPen);
      if (x != 4 || y != 4) {
        EXPECT_EQ(Picture(forward), Picture(backward)) << "to " << x << ", " << y;
      }
    }
  }
}

TEST(Surface, DottedLinesStartWithARunAndFillGapsWithTheBrushUnlessClear) {
  Surface s = Blank(14, 3);
  s.SetPenStyle(PenStyle::Dotted);
  s.MoveTo(0, 0);
  s.LineTo(14, 0);
  s.MoveTo(13, 1);  // the pattern starts at the start point in either direction
  s.LineTo(-1, 1);
  s.SetBrushStyle(BrushStyle::Clear);
  s.MoveTo(0, 2);
  s.LineTo(14, 2);
  EXPECT_EQ(Picture(s), (std::vector<std::string>{"###ooo###ooo##",  //
                                                  "##ooo###ooo###",  //
                                                  "###...###...##"}));
}

TEST(Surface, DottedPatternCountsFromTheStartEvenWhenTheStartIsClipped) {
  Surface s = Blank(6, 1);
  s.SetPenStyle(PenStyle::Dotted);
  s.MoveTo(-4, 0);
  s.LineTo(6, 0);
  EXPECT_EQ(Picture(s)[0], "oo###o");
}

TEST(Surface, LinesFarOutsideAreClippedWithoutOverflow) {
  Surface s = Blank(5, 5);
  s.MoveTo(INT_MIN, INT_MIN);
  s.LineTo(INT_MAX, INT_MAX);
  EXPECT_EQ(Picture(s), (std::vector<std::string>{"#....", ".#...", "..#..", "...#.", "....#"}));
  s = Blank(5, 3);
  s.MoveTo(-1000000, 1);
  s.LineTo(1000000, 1);
  s.MoveTo(INT_MIN, -5);
  s.LineTo(INT_MAX, -5);
  EXPECT_EQ(Picture(s), (std::vector<std::string>{".....", "#####", "....."}));
}

TEST(Surface, DrawCopiesEveryPixelWithClipping) {
  Surface source = Blank(3, 2);
  source.SetPixel(0, 0, kPen);
  source.SetPixel(2, 1, kBrush);
  Surface s = Blank(4, 3);
  s.Draw(2, 1, source);
  EXPECT_EQ(Picture(s), (std::vector<std::string>{"....", "..#.", "...."}));
  EXPECT_EQ(s.TakeChanged(), (PixelRect{2, 1, 4, 3}));
  s.Draw(-2, -1, source);
  EXPECT_EQ(Picture(s)[0], "o...");
  EXPECT_EQ(s.TakeChanged(), (PixelRect{0, 0, 1, 1}));
  EXPECT_TRUE(s.TakeChanged().Empty());
}

TEST(Surface, DrawOntoItselfMovesTheWholePicture) {
  for (const auto& [dx, dy] : {std::pair{1, 1}, {-1, -1}, {2, -1}, {-2, 1}}) {
    Surface s = Blank(4, 3);
    s.SetPixel(1, 1, kPen);
    s.SetPixel(2, 1, kBrush);
    const Surface before = s;
    s.Draw(dx, dy, s);
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 4; ++x) {
        const bool fromInside = x - dx >= 0 && x - dx < 4 && y - dy >= 0 && y - dy < 3;
        const Rgb expected = fromInside ? before.Pixel(x - dx, y - dy) : before.Pixel(x, y);
        EXPECT_EQ(s.Pixel(x, y), expected) << dx << ", " << dy << " at " << x << ", " << y;
      }
    }
  }
}

TEST(Surface, TextGoesThroughThePainterWithABoxOnlyForASolidBrush) {
  testing::RecordingTextPainter painter;
  Surface s = Blank(20, 16);
  s.TextOut(0, 0, "none");  // no painter: nothing at all
  EXPECT_TRUE(s.TakeChanged().Empty());

  s.SetTextPainter(&painter);
  s.SetFontColor(Yellow);
  s.SetBrushStyle(BrushStyle::Clear);
  s.TextOut(1, 2, "ab");
  EXPECT_EQ(s.Pixel(1, 2), kBack);
  EXPECT_EQ(s.TakeChanged(), (PixelRect{1, 2, 13, 15}));
  s.SetBrushColor(kBrush);
  s.TextOut(-3, 4, "c");
  EXPECT_EQ(s.Pixel(0, 4), kBrush);
  EXPECT_EQ(s.Pixel(2, 16), Black);
  EXPECT_EQ(s.Pixel(3, 4), kBack);
  EXPECT_EQ(painter.drawn, (std::vector<testing::DrawnText>{{"ab", 1, 2, Yellow},  //
                                                            {"c", -3, 4, Yellow}}));
}

TEST(Surface, ResizeKeepsThePenAndAnEqualSizeKeepsThePixels) {
  Surface s = Blank(3, 3);
  s.SetPixel(1, 1, kPen);
  s.Resize(3, 3);
  EXPECT_EQ(s.Pixel(1, 1), kPen);
  s.Resize(-4, 2);
  EXPECT_EQ(s.Width(), 0);
  EXPECT_EQ(s.Height(), 2);
  s.Rectangle(0, 0, 9, 9);  // nothing to draw on
  EXPECT_EQ(s.PenColor(), kPen);
}

TEST(Surface, APlacedSurfaceDrawsOnItsHostsRegionUntilResized) {
  Surface host = Blank(8, 6);
  Surface plot = Blank(3, 2);
  plot.PlaceOn(host, 4, 3);
  ASSERT_TRUE(plot.IsPlaced());
  EXPECT_EQ(plot.Pixel(0, 0), kBack);  // the host's pixels now
  plot.SetPenColor(kPen);
  plot.MoveTo(0, 1);
  plot.LineTo(3, 1);  // clipped at the region's right edge, not the host's
  plot.SetPixel(3, 0, kBrush);
  EXPECT_EQ(Picture(host), (std::vector<std::string>{"........", "........", "........", "........",
                                                     "....###.", "........"}));

  // Onto its own region the copy changes nothing and still counts as shown; elsewhere on the
  // same host it copies the pixels it had before the copy began.
  host.TakeChanged();
  host.Draw(4, 3, plot);
  EXPECT_EQ(host.TakeChanged(), (PixelRect{4, 3, 7, 5}));
  host.Draw(3, 4, plot);
  EXPECT_EQ(Picture(host), (std::vector<std::string>{"........", "........", "........", "........",
                                                     "......#.", "...###.."}));

  // A copy owns its pixels; a new size ends the placement with black pixels.
  const Surface copy = plot;
  EXPECT_FALSE(copy.IsPlaced());
  EXPECT_EQ(Picture(copy), (std::vector<std::string>{"...", "..#"}));
  plot.Resize(2, 2);
  EXPECT_FALSE(plot.IsPlaced());
  EXPECT_EQ(plot.Pixel(1, 1), Black);
  EXPECT_EQ(host.Pixel(6, 4), kPen);

  // A region that does not lie wholly on the host is refused.
  for (const auto& [left, top] : {std::pair{7, 0}, std::pair{-1, 0}, std::pair{0, 5}}) {
    Surface other = Blank(2, 2);
    other.PlaceOn(host, left, top);
    EXPECT_FALSE(other.IsPlaced()) << left << ", " << top;
  }
}

// A region of a placed bitmap draws into the host's pixels, clipped to the region as a line
// of the bitmap itself would be there; a region off the bitmap is empty.
TEST(Surface, ARegionDrawsIntoItsBitmapsHostWithinItsBounds) {
  Surface host = Blank(8, 6);
  Surface plot = Blank(5, 4);
  plot.PlaceOn(host, 2, 1);
  Surface region = Surface::RegionOf(plot, {1, 1, 4, 3});
  ASSERT_EQ(region.Width(), 3);
  region.SetPenColor(kPen);
  region.MoveTo(-1, 0);
  region.LineTo(5, 0);
  region.SetPixel(0, 1, kBrush);
  EXPECT_EQ(Picture(host), (std::vector<std::string>{"........", "........", "...###..", "...o....",
                                                     "........", "........"}));
  for (const PixelRect& off : {PixelRect{-1, 0, 2, 2}, PixelRect{3, 2, 6, 3}, PixelRect{}}) {
    EXPECT_EQ(Surface::RegionOf(plot, off).Width(), 0);
  }
}

// Changes far apart come back as separate parts, touching ones as one, a fifth merged where
// it adds least; a line walk only widens the box, so the parts then give way to it.
TEST(Surface, ChangedPartsKeepApartWhatChangedApart) {
  Surface s = Blank(40, 40);
  s.TakeChanged();
  s.SetPixel(1, 1, kPen);
  s.SetPixel(2, 1, kPen);
  s.SetPixel(30, 30, kPen);
  s.MarkChanged({10, 20, 12, 22});
  s.SetPixel(35, 2, kPen);
  s.SetPixel(31, 30, kPen);
  const PixelParts parts = s.TakeChangedParts();
  EXPECT_EQ(
      std::vector<PixelRect>(parts.begin(), parts.end()),
      (std::vector<PixelRect>{{1, 1, 3, 2}, {30, 30, 32, 31}, {10, 20, 12, 22}, {35, 2, 36, 3}}));
  s.SetPixel(20, 5, kPen);
  s.MarkChanged({0, 0, 1, 1});
  s.SetPixel(20, 20, kPen);
  s.SetPixel(20, 21, kPen);
  s.SetPixel(39, 39, kPen);
  s.SetPixel(21, 6, kPen);
  EXPECT_EQ(s.TakeChangedParts().count, 4);
  s.MoveTo(5, 5);
  s.LineTo(9, 7);
  s.SetPixel(30, 30, kPen);
  const PixelParts line = s.TakeChangedParts();
  EXPECT_EQ(std::vector<PixelRect>(line.begin(), line.end()),
            (std::vector<PixelRect>{{5, 5, 31, 31}}));
  EXPECT_EQ(s.TakeChangedParts().count, 0);
}

}  // namespace
}  // namespace vscope
