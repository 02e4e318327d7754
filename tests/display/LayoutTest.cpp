/*
 * Checks how CalcLayout places the two plot rectangles, the time plot's quarter, half and
 * three-quarter lines, the panels and the plot bitmaps for the start window and nearby sizes. It
 * also checks MaxLogicalClientSide against the device cap, and how PaintFormBackground and
 * PaintClientArea outline and fill the window. Layout tests build a bare ScopeState on the heap,
 * while the painting tests take a PlotFixture already laid out at 694 x 508. The expected grid
 * lines equal h x k div 4 with h = bottom − top: 209 gives 52, 104 and 156.
 */
#include "display/Layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "PlotFixture.h"
#include "display/ClientPaint.h"
#include "display/PlotBevel.h"

namespace vscope {
namespace {

TEST(CalcLayout, StartWindowOf694By508) {
  auto s = std::make_unique<ScopeState>();
  const MainLayout layout = CalcLayout(*s, 694, 508, 165);
  EXPECT_EQ(s->FormClientWidth, 694);
  EXPECT_EQ(s->FormClientHeight, 508);
  // The right edge sits 15 pixels in from the client width (694 − 15 = 679), and rectangles are
  // inclusive, so the bitmaps are one wider and taller than the spans: 679 − 205 + 1 = 475 and 224
  // − 15 + 1 = 210.
  EXPECT_EQ(s->TimeRect, (PlotRect{205, 679, 15, 224}));
  EXPECT_EQ(s->FreqRect, (PlotRect{205, 679, 274, 478}));
  EXPECT_EQ(s->TimeQuarterY, 52);
  EXPECT_EQ(s->TimeHalfY, 104);
  EXPECT_EQ(s->TimeThreeQuarterY, 156);
  EXPECT_EQ(layout.PanelTime, (PanelPlacement{10, 10, 214}));
  EXPECT_EQ(layout.PanelControl, (PanelPlacement{10, 229, 40}));
  EXPECT_EQ(layout.PanelFreq, (PanelPlacement{10, 274, 224}));
  EXPECT_EQ(layout.BitBtnStartLeft, 44);
  EXPECT_EQ(s->TimeBitmap.Width(), 475);
  EXPECT_EQ(s->TimeBitmap.Height(), 210);
  EXPECT_EQ(s->FreqBitmap.Width(), 475);
  EXPECT_EQ(s->FreqBitmap.Height(), 205);
}

// One window size and panel width, with the rectangles and time grid lines CalcLayout must give
// for it.
struct NeighbourCase {
  const char* name;
  int32_t width;
  int32_t height;
  int32_t panelWidth;
  PlotRect time;
  PlotRect freq;
  int32_t quarter, half, threeQuarter;
};

// Names the case in test listings instead of a byte dump.
void PrintTo(const NeighbourCase& c, std::ostream* os) {
  *os << c.name;
}

class CalcLayoutNeighbours : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(CalcLayoutNeighbours, RectanglesLinesAndBitmaps) {
  const NeighbourCase& c = GetParam();
  auto s = std::make_unique<ScopeState>();
  const MainLayout layout = CalcLayout(*s, c.width, c.height, c.panelWidth);
  EXPECT_EQ(s->TimeRect, c.time);
  EXPECT_EQ(s->FreqRect, c.freq);
  EXPECT_EQ(s->TimeQuarterY, c.quarter);
  EXPECT_EQ(s->TimeHalfY, c.half);
  EXPECT_EQ(s->TimeThreeQuarterY, c.threeQuarter);
  // The spectrum bitmap must cover its inclusive rectangle exactly, at every size in the table.
  EXPECT_EQ(s->FreqBitmap.Width(), c.freq.right - c.freq.left + 1);
  EXPECT_EQ(s->FreqBitmap.Height(), c.freq.bottom - c.freq.top + 1);
  // The control panel height and the panel column's left edge stay the same at every size listed.
  EXPECT_EQ(layout.PanelControl.height, 40);
  EXPECT_EQ(layout.PanelTime.left, 10);
}

// The last argument turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CalcLayoutNeighbours,
    ::testing::Values(
        // One row more: the time plot keeps its bottom (449 div 2), the spectrum grows.
        NeighbourCase{
            "Height509", 694, 509, 165, {205, 679, 15, 224}, {205, 679, 274, 479}, 52, 104, 156},
        // h = 215: the half line is not twice the quarter line.
        NeighbourCase{"TimeHeight215",
                      694,
                      520,
                      165,
                      {205, 679, 15, 230},
                      {205, 679, 280, 490},
                      53,
                      107,
                      161},
        // Wider: the panel column stays, only the plots grow.
        NeighbourCase{
            "Wider", 900, 508, 165, {205, 885, 15, 224}, {205, 885, 274, 478}, 52, 104, 156},
        NeighbourCase{
            "WiderPanel", 694, 508, 180, {220, 679, 15, 224}, {220, 679, 274, 478}, 52, 104, 156}),
    [](const ::testing::TestParamInfo<NeighbourCase>& param) { return param.param.name; });

TEST(CalcLayout, AClientAreaFarBelowTheMinimumLeavesEmptyBitmaps) {
  auto s = std::make_unique<ScopeState>();
  // At 100 x 40 the expected bitmap sides are zero, not negative.
  CalcLayout(*s, 100, 40, 165);
  EXPECT_EQ(s->TimeBitmap.Width(), 0);
  EXPECT_EQ(s->FreqBitmap.Height(), 0);
}

// The most whole logical pixels whose device pixels stay within the cap, never one more; below
// scale 1 (or with none) the surface is drawn at 1, so the cap is the device one.
TEST(MaxLogicalClientSide, MostWholePixelsWithinTheDeviceCap) {
  for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0}) {
    const int32_t side = MaxLogicalClientSide(scale);
    // Together these two checks pin side to floor(MaxClientSide / scale), the largest whole count
    // that still fits.
    EXPECT_LE(side * scale, MaxClientSide) << "at " << scale;
    EXPECT_GT((side + 1) * scale, MaxClientSide) << "at " << scale;
  }
  // Half scale and NaN both fall back to the device cap itself.
  EXPECT_EQ(MaxLogicalClientSide(0.5), MaxClientSide);
  EXPECT_EQ(MaxLogicalClientSide(std::nan("")), MaxClientSide);
}

TEST(PaintFormBackground, OutlineIsBlackUntilABevelLeavesThePenAtGrey250) {
  testing::PlotFixture f;
  PaintFormBackground(*f.s, f.window);
  EXPECT_EQ(f.window.Pixel(0, 0), Black);
  EXPECT_EQ(f.window.Pixel(693, 300), Black);
  EXPECT_EQ(f.window.Pixel(300, 507), Black);
  EXPECT_EQ(f.window.Pixel(1, 1), FormBackColor);
  EXPECT_EQ(f.window.Pixel(692, 506), FormBackColor);

  // The bevel leaves the pen at Grey(250), and the second background paint outlines in that pen
  // colour rather than in black.
  PlotBevel(f.window, f.s->TimeRect, BevelLeftSide::Full);
  PaintFormBackground(*f.s, f.window);
  EXPECT_EQ(f.window.Pixel(0, 0), Grey(250));
  EXPECT_EQ(f.window.Pixel(693, 507), Grey(250));
  EXPECT_EQ(f.window.Pixel(1, 1), FormBackColor);
}

TEST(PaintFormBackground, ClearBrushFromTheLabelsDoesNotCarryOver) {
  testing::PlotFixture f;
  // A clear brush left on the window must not stop the background fill.
  f.window.SetBrushStyle(BrushStyle::Clear);
  PaintFormBackground(*f.s, f.window);
  EXPECT_EQ(f.window.Pixel(300, 300), FormBackColor);
}

TEST(PaintClientArea, FirstPaintOutlinesInBlackAndLaterPaintsInGrey250) {
  testing::PlotFixture f;
  const ClientPaintResult first = PaintClientArea(*f.s, f.window, 165, {});
  EXPECT_EQ(f.window.Pixel(0, 0), Black);
  EXPECT_EQ(first.Layout.PanelFreq, (PanelPlacement{10, 274, 224}));
  EXPECT_EQ(first.TimePointsCaption, "Displayed Samples - 1102");
  EXPECT_EQ(first.FreqPointsCaption, "Displayed Harmonics - 1858");
  // The first paint reports the whole client area as changed.
  EXPECT_EQ(f.window.TakeChanged(), (PixelRect{0, 0, 694, 508}));

  PaintClientArea(*f.s, f.window, 165, {});
  // The first paint's bevels left the pen at Grey(250), so the repeated paint outlines in that
  // colour.
  EXPECT_EQ(f.window.Pixel(0, 0), Grey(250));
  // The bitmaps cover their rectangles exactly; the innermost bevel step surrounds them.
  EXPECT_EQ(f.window.Pixel(205, 15), PlotBackColor);
  EXPECT_EQ(f.window.Pixel(679, 478), PlotBackColor);
  EXPECT_EQ(f.window.Pixel(204, 14), Grey(154));
  EXPECT_EQ(f.window.Pixel(680, 479), Grey(154));
}

TEST(PaintClientArea, FollowsTheWindowSurfaceSize) {
  testing::PlotFixture f;
  f.window.Resize(800, 600);
  PaintClientArea(*f.s, f.window, 165, {});
  EXPECT_EQ(f.s->FormClientWidth, 800);
  // At 800 x 600 the spectrum bottom is 600 − 30 = 570, and the time bitmap is (800 − 15) − 205 +
  // 1 = 581 wide.
  EXPECT_EQ(f.s->FreqRect.bottom, 570);
  EXPECT_EQ(f.s->TimeBitmap.Width(), 581);
  EXPECT_EQ(f.window.Pixel(785, 570), PlotBackColor);
}

}  // namespace
}  // namespace vscope
