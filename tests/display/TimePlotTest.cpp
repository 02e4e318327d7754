/*
 * Checks the time plot of a fixture window whose plot sits at (205, 15) and is 474 x 209 pixels.
 * The tests cover the values derived from time base and sample rate, the rows each trace maps to
 * and is clipped to for one and two channels, and where the points start and how they step. They
 * also cover the dotted grid, the amplitude and time labels, and the copy of the bitmap into the
 * window. Bitmaps are read pixel by pixel, and labels come from the fixture's recording painter in
 * drawing order.
 */
#include "display/TimePlot.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "PlotFixture.h"

namespace vscope {
namespace {

using testing::DrawnText;
using testing::PlotFixture;

// The first two flags switch the time traces of channels 1 and 2. With one channel its trace is
// centred on row 104; with two, the channels are centred on rows 52 and 156.
constexpr CheckBoxStates kChannel1{true, false, true, true};
constexpr CheckBoxStates kChannel2{false, true, true, true};
constexpr CheckBoxStates kBothChannels{true, true, true, true};
constexpr CheckBoxStates kNoChannel{false, false, true, true};

// The time plot of the start window: W = 474, H = 209, lines at 52, 104 and 156.
constexpr int32_t W = 474, H = 209;

// Clears the bitmap before every draw, so a later DrawPlot in the same test starts from the grid
// alone.
void DrawPlot(PlotFixture& f, const CheckBoxStates& boxes) {
  ClearTimeBitmap(*f.s);
  DrawTimeTraces(*f.s, boxes);
}

// Tells whether any column of row y holds the colour, which lets a test prove that a trace never
// reaches a row.
bool RowHas(const Surface& bitmap, int32_t y, Rgb colour) {
  for (int32_t x = 0; x < bitmap.Width(); ++x) {
    if (bitmap.Pixel(x, y) == colour) {
      return true;
    }
  }
  return false;
}

struct DerivedCase {
  const char* name;
  float timeBaseMs;
  uint32_t rate;
  int32_t samplesPerScreen, decimationStep, samplesShown;
};

// Names the case in test listings instead of a byte dump.
void PrintTo(const DerivedCase& c, std::ostream* os) {
  *os << c.name;
}

class TimeDerivedValues : public ::testing::TestWithParam<DerivedCase> {};

// SamplesPerScreen is rate x ms / 100, cut down: 44100 x 0.5 / 100 = 220.5 gives 220. The step is
// 4 at 10 ms, 2 at 5 ms and 1 below, whatever the rate. SamplesShown is SamplesPerScreen / step,
// cut down: 4410 / 4 = 1102.5 gives 1102.
TEST_P(TimeDerivedValues, ByTimeBaseAndRate) {
  const DerivedCase& c = GetParam();
  PlotFixture f(c.rate);
  f.s->TimeBaseMs = c.timeBaseMs;
  DrawPlot(f, kBothChannels);
  EXPECT_EQ(f.s->SamplesPerScreen, c.samplesPerScreen);
  EXPECT_EQ(f.s->DecimationStep, c.decimationStep);
  EXPECT_EQ(f.s->SamplesShown, c.samplesShown);
}

// Without a rate no samples are shown, but the step still follows the time base.
INSTANTIATE_TEST_SUITE_P(Scales, TimeDerivedValues,
                         ::testing::Values(DerivedCase{"Ms10At44100", 10.0f, 44100, 4410, 4, 1102},
                                           DerivedCase{"Ms5At44100", 5.0f, 44100, 2205, 2, 1102},
                                           DerivedCase{"Ms2At44100", 2.0f, 44100, 882, 1, 882},
                                           DerivedCase{"Ms1At44100", 1.0f, 44100, 441, 1, 441},
                                           DerivedCase{"Ms05At44100", 0.5f, 44100, 220, 1, 220},
                                           DerivedCase{"Ms02At44100", 0.2f, 44100, 88, 1, 88},
                                           DerivedCase{"Ms01At44100", 0.1f, 44100, 44, 1, 44},
                                           DerivedCase{"Ms10At22050", 10.0f, 22050, 2205, 4, 551},
                                           DerivedCase{"Ms5At22050", 5.0f, 22050, 1102, 2, 551},
                                           DerivedCase{"Ms2At22050", 2.0f, 22050, 441, 1, 441},
                                           DerivedCase{"Ms1At22050", 1.0f, 22050, 220, 1, 220},
                                           DerivedCase{"Ms05At22050", 0.5f, 22050, 110, 1, 110},
                                           DerivedCase{"Ms02At22050", 0.2f, 22050, 44, 1, 44},
                                           DerivedCase{"Ms01At22050", 0.1f, 22050, 22, 1, 22},
                                           DerivedCase{"Ms10WithoutRate", 10.0f, 0, 0, 4, 0},
                                           DerivedCase{"Ms1WithoutRate", 1.0f, 0, 0, 1, 0}),
                         [](const ::testing::TestParamInfo<DerivedCase>& param) {
                           return param.param.name;
                         });

TEST(DrawTimeTraces, SilenceRunsAlongTheCentreRowsAndLeavesOutTheLastPoint) {
  PlotFixture f;
  DrawPlot(f, kChannel1);
  const Surface& b = f.s->TimeBitmap;
  // Point k lies at x = k x 474 / 1102, so points 0 to 1102 span the whole width.
  for (int32_t x = 0; x < W; ++x) {
    ASSERT_EQ(b.Pixel(x, 104), Yellow) << x;
  }
  EXPECT_NE(b.Pixel(W, 104), Yellow);  // point 1102 lies on x = 474

  // With both channels the plot splits into halves centred on rows 52 and 156. Row 104 is then the
  // half line, which neither trace reaches.
  DrawPlot(f, kBothChannels);
  EXPECT_EQ(b.Pixel(200, 52), Yellow);
  EXPECT_EQ(b.Pixel(200, 156), Lime);
  EXPECT_FALSE(RowHas(b, 104, Yellow) || RowHas(b, 104, Lime));
}

struct ClipCase {
  const char* name;
  CheckBoxStates boxes;
  int16_t sample1, sample2;
  int32_t row1, row2;  // -1: channel not drawn
};

// Names the case in test listings instead of a byte dump.
void PrintTo(const ClipCase& c, std::ostream* os) {
  *os << c.name;
}

class TimeTraceRows : public ::testing::TestWithParam<ClipCase> {};

TEST_P(TimeTraceRows, ClippedToTheAllowedRows) {
  const ClipCase& c = GetParam();
  PlotFixture f;
  f.s->Ch1Samples.fill(c.sample1);
  f.s->Ch2Samples.fill(c.sample2);
  DrawPlot(f, c.boxes);
  const Surface& b = f.s->TimeBitmap;
  if (c.row1 >= 0) {
    EXPECT_EQ(b.Pixel(200, c.row1), Yellow);
  }
  if (c.row2 >= 0) {
    EXPECT_EQ(b.Pixel(200, c.row2), Lime);
  }
  // For a channel that is not drawn, row 0 is checked instead, and it must hold none of that
  // channel's colour.
  EXPECT_EQ(RowHas(b, c.row1 < 0 ? 0 : c.row1, Yellow), c.row1 >= 0);
  EXPECT_EQ(RowHas(b, c.row2 < 0 ? 0 : c.row2, Lime), c.row2 >= 0);
  // Clipping keeps every trace to rows 1 to H - 1, so the edge rows stay free of both colours.
  for (const int32_t row : {0, H}) {
    EXPECT_FALSE(RowHas(b, row, Yellow) || RowHas(b, row, Lime)) << row;
  }
}

// A channel drawn alone maps sample s to row 104 - s x 209 / 65536 and is clipped to rows 1 to
// 208; 32767 gives -0.5, which is clipped to row 1. With two channels, channel 1 keeps to rows 1
// to 103 and channel 2 to rows 105 to 208, each at half the gain. So 1000 moves a trace 1.6 rows,
// onto rows 50 and 158.
INSTANTIATE_TEST_SUITE_P(
    Modes, TimeTraceRows,
    ::testing::Values(
        ClipCase{"OneChannelTop", kChannel1, 32767, 0, 1, -1},
        ClipCase{"OneChannelBottom", kChannel1, -32768, 0, H - 1, -1},
        ClipCase{"OneChannelInRange", kChannel1, 1000, 0, 104 - 3, -1},  // 1000 x 209 / 65536
        ClipCase{"SecondChannelAlone", kChannel2, 0, 32767, -1, 1},
        ClipCase{"TwoChannelsOutwards", kBothChannels, 32767, -32768, 1, H - 1},
        ClipCase{"TwoChannelsTowardsTheHalfLine", kBothChannels, -32768, 32767, 103, 105},
        ClipCase{"TwoChannelsInRange", kBothChannels, 1000, -1000, 52 - 2, 156 + 2}),
    [](const ::testing::TestParamInfo<ClipCase>& param) { return param.param.name; });

TEST(DrawTimeTraces, PointsStartAtTheTriggerAndStepByTheDecimation) {
  PlotFixture f;
  // Everything the trace must not show reads -20000 (row 168): samples before the trigger and
  // those between two drawn points.
  f.s->Ch1Samples.fill(-20000);
  f.s->Trigger1 = 37;
  for (int32_t k = 0; k <= 1102; ++k) {
    // 20000 maps to 104 - 63.8, which is row 40.
    f.s->Ch1Samples[static_cast<size_t>(37 + 4 * k)] = k < 100 ? 0 : 20000;  // row 104, row 40
  }
  DrawPlot(f, kChannel1);
  const Surface& b = f.s->TimeBitmap;
  // Points 99 and 100 both lie on x = 43 (nearest of 42.56 and 42.99).
  EXPECT_EQ(b.Pixel(42, 104), Yellow);
  EXPECT_EQ(b.Pixel(45, 104), PlotBackColor);  // a gap of the dotted half line
  // Points 99 and 100 share column 43, so the jump from row 104 to row 40 is a vertical stroke in
  // that column.
  EXPECT_EQ(b.Pixel(43, 41), Yellow);
  EXPECT_EQ(b.Pixel(43, 40), Yellow);
  EXPECT_EQ(b.Pixel(44, 40), Yellow);
  // The trace holds row 40 up to column 473, the last one before the omitted end pixel.
  EXPECT_EQ(b.Pixel(473, 40), Yellow);
  // Row 168 stays empty, so no sample before the trigger and none between two drawn points was
  // drawn.
  EXPECT_FALSE(RowHas(b, 168, Yellow));
}

TEST(DrawTimeTraces, ATriggerNearTheWindowEndStopsTheTraceInsideTheWindow) {
  PlotFixture f;
  f.s->Trigger1 = WindowLength - 20;  // room for 5 points at a step of 4
  DrawPlot(f, kChannel1);
  // The five points lie 0.43 px apart and end at x = 1.72, so on column 2. That end pixel is left
  // out, which leaves columns 0 and 1.
  EXPECT_EQ(f.s->TimeBitmap.Pixel(1, 104), Yellow);
  EXPECT_NE(f.s->TimeBitmap.Pixel(2, 104), Yellow);
}

TEST(DrawTimeTraces, WithoutASampleRateOnlyTheGridIsDrawn) {
  PlotFixture f(0);
  DrawPlot(f, kBothChannels);
  // With no rate the x scale stays 0 and no trace is drawn, but the grid still is.
  EXPECT_EQ(f.s->TimeXScale, 0.0f);
  EXPECT_FALSE(RowHas(f.s->TimeBitmap, 52, Yellow));
  EXPECT_EQ(f.s->TimeBitmap.Pixel(0, 104), Silver);
}

TEST(DrawTimeTraces, GridIsDottedThreeOnThreeOffFromEachLineStart) {
  PlotFixture f;
  DrawPlot(f, kNoChannel);
  const Surface& b = f.s->TimeBitmap;
  const int32_t x = W / 10;  // 47
  for (int32_t y = 0; y < 12; ++y) {
    // A vertical grid line's dots start at row 0: rows 0 to 2 are silver and rows 3 to 5 are
    // background, repeating every 6 rows.
    EXPECT_EQ(b.Pixel(x, y), y % 6 < 3 ? Silver : PlotBackColor) << y;
  }
  EXPECT_EQ(b.Pixel(0, 104), Silver);
  EXPECT_EQ(b.Pixel(3, 104), PlotBackColor);
  EXPECT_EQ(b.Pixel(W, 104), PlotBackColor);  // 474 would start a run, but is the end pixel
  // The horizontal lines come last, and their gaps cover the vertical lines where they cross.
  EXPECT_EQ(b.Pixel(x, 104), PlotBackColor);
}

TEST(DrawTimeFrame, LabelsOfTheDefaultTwoChannelPlot) {
  PlotFixture f;
  DrawTimeFrame(*f.s, f.window, kBothChannels);
  // Each label sits 5 px above the row it marks, in window rows with the plot top at 15. The zero
  // labels land at 15 + 52 - 5 = 62 and 15 + 156 - 5 = 166.
  std::vector<DrawnText> expected{{"33k", 183, 10, Black},   {"-33k", 180, 219, Black},
                                  {"-33k", 180, 109, Black}, {"33k", 183, 122, Black},
                                  {"  0", 180, 62, Black},   {"  0", 180, 166, Black}};
  const char* axis[] = {" 10", " 20", " 30", " 40", " 50", " 60", " 70", " 80", " 90", "100"};
  for (int32_t i = 1; i <= 10; ++i) {
    // Time label i is drawn at 205 + 474 x i / 10 - 10, one row under the plot's bottom edge at 15
    // + 209.
    expected.push_back({axis[i - 1], (W * i) / 10 + 195, 225, Black});
  }
  expected.push_back({"Time [ms]", 430, 236, Black});
  EXPECT_EQ(f.painter.drawn, expected);
  // The frame leaves the window's brush clear.
  EXPECT_EQ(f.window.GetBrushStyle(), BrushStyle::Clear);
}

TEST(DrawTimeFrame, OneChannelAtTwentyPercentHasOneZeroLabelOnTheHalfLine) {
  PlotFixture f;
  f.s->TimeAmpPercent = 20;
  DrawTimeFrame(*f.s, f.window, kChannel2);
  const std::vector<DrawnText> amplitude(f.painter.drawn.begin(), f.painter.drawn.begin() + 3);
  // 20% of full scale is 6553, labelled 6.5k. With one channel there is a single zero label, at 15
  // + 104 - 5 = 114.
  EXPECT_EQ(amplitude,
            (std::vector<DrawnText>{
                {"6.5k", 183, 10, Black}, {"-6.5k", 180, 219, Black}, {"  0", 180, 114, Black}}));
  EXPECT_EQ(f.painter.drawn.size(), 3u + 10u + 1u);
}

struct AxisCase {
  const char* name;
  float timeBaseMs;
  const char* first;
  const char* second;
  const char* last;
};

// Names the case in test listings instead of a byte dump.
void PrintTo(const AxisCase& c, std::ostream* os) {
  *os << c.name;
}

class TimeAxisLabels : public ::testing::TestWithParam<AxisCase> {};

TEST_P(TimeAxisLabels, ByTimeBase) {
  const AxisCase& c = GetParam();
  PlotFixture f;
  f.s->TimeBaseMs = c.timeBaseMs;
  DrawTimeFrame(*f.s, f.window, kChannel1);
  const auto& drawn = f.painter.drawn;
  // Three amplitude labels for one channel, ten time labels and the axis title.
  ASSERT_EQ(drawn.size(), 14u);
  // Time label i reads i times the time base: whole milliseconds print as a three-wide integer,
  // fractions with one decimal.
  EXPECT_EQ(drawn[3].text, c.first);
  EXPECT_EQ(drawn[4].text, c.second);
  EXPECT_EQ(drawn[12].text, c.last);
}

INSTANTIATE_TEST_SUITE_P(TimeBases, TimeAxisLabels,
                         ::testing::Values(AxisCase{"Ms5", 5.0f, "  5", " 10", " 50"},
                                           AxisCase{"Ms1", 1.0f, "  1", "  2", " 10"},
                                           AxisCase{"Ms05", 0.5f, "0.5", "1.0", "5.0"},
                                           AxisCase{"Ms02", 0.2f, "0.2", "0.4", "2.0"},
                                           AxisCase{"Ms01", 0.1f, "0.1", "0.2", "1.0"}),
                         [](const ::testing::TestParamInfo<AxisCase>& param) {
                           return param.param.name;
                         });

TEST(RedrawTimePlot, CopiesTheBitmapIntoTheRectangleAndReturnsTheCount) {
  PlotFixture f(22050);
  const std::string caption = RedrawTimePlot(*f.s, f.window, kChannel1);
  // At 22050 Hz and the fixture's time base, 551 samples are shown, as in the 22050 Hz derived
  // cases. The caption carries that count.
  EXPECT_EQ(caption, "Displayed Samples - 551");
  // The bitmap's origin lands at (205, 15), so the centre row 104 shows at window row 119.
  EXPECT_EQ(f.window.Pixel(205 + 10, 15 + 104), Yellow);
  EXPECT_EQ(f.window.Pixel(205 + W, 15 + H), PlotBackColor);
}

}  // namespace
}  // namespace vscope
