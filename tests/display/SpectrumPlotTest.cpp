/*
 * Checks the spectrum plot of a fixture window whose plot sits at FreqRect (205, 679, 274, 478).
 * The tests cover the decibel levels and the 5 dB steps labelled for each amplitude percent, and
 * how far the trace reaches for each span and sample rate. They also check the clipping of
 * magnitudes and of bins above the computed ones, the linear vertical scale, the frequency axis
 * labels, and the copy of the bitmap into the window. Text is checked through the fixture's
 * recording painter, which keeps each string with its position and colour in drawing order.
 */
#include "display/SpectrumPlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "PlotFixture.h"

namespace vscope {
namespace {

using testing::DrawnText;
using testing::PlotFixture;

// Only channel 1's spectrum is drawn; kNoChannel draws no trace, so the grid can be checked alone.
constexpr CheckBoxStates kChannel1{true, true, true, false};
constexpr CheckBoxStates kNoChannel{true, true, false, false};

// The spectrum plot of the start window: FreqRect = (205, 679, 274, 478), W = 474, H = 204.
constexpr int32_t W = 474, H = 204;

// Clears the bitmap before every draw, so a case sees only what DrawSpectrum puts there and no
// earlier trace.
void DrawPlot(PlotFixture& f, const CheckBoxStates& boxes) {
  ClearFreqBitmap(*f.s);
  DrawSpectrum(*f.s, boxes);
}

// The levels fall from full scale 32767 to 1, each about 1.78 times smaller than the one before
// (32767 / 18443).
TEST(DbLevel, FiveDecibelStepsWithTheDivisor8Point7) {
  const int32_t expected[DbSteps] = {32767, 18443, 10381, 5843, 3289, 1851, 1042, 587, 330, 186,
                                     105,   59,    33,    19,   10,   6,    3,    2,   1};
  for (int32_t i = 0; i < DbSteps; ++i) {
    EXPECT_EQ(DbLevel(i), expected[i]) << i;
  }
}

struct StepsCase {
  int32_t percent;
  int32_t maxLevel, minLevel;
  std::vector<std::string> labels;
};

// Names the case in test listings instead of a byte dump.
void PrintTo(const StepsCase& c, std::ostream* os) {
  *os << "Percent" << c.percent;
}

class SpectrumDbSteps : public ::testing::TestWithParam<StepsCase> {};

// MaxLevel is the percent of 32767 with halves rounded up (50% gives 16383.5, so 16384). MinLevel
// is about a fifteenth of that (16384 / 15 = 1092.3, so 1092). The labels are the 5 dB steps whose
// DbLevel lies between the two: at 50% they run from -10 (10381) to -25 (1851), because -5 (18443)
// is above and -30 (1042) below.
TEST_P(SpectrumDbSteps, LabelledByAmplitude) {
  const StepsCase& c = GetParam();
  EXPECT_EQ(MaxLevel(c.percent), c.maxLevel);
  EXPECT_EQ(MinLevel(c.maxLevel), c.minLevel);
  PlotFixture f;
  f.s->FreqAmpPercent = c.percent;
  DrawFreqFrame(*f.s, f.window);
  std::vector<std::string> labels;
  for (const DrawnText& t : f.painter.drawn) {
    // The dB labels are drawn 20 px left of the plot's left edge at 205. The "[dB]" title shares
    // that column, so it is left out.
    if (t.x == 205 - 20 && t.text != "[dB]") {
      labels.push_back(t.text);
    }
  }
  EXPECT_EQ(labels, c.labels);
}

INSTANTIATE_TEST_SUITE_P(
    Amplitudes, SpectrumDbSteps,
    ::testing::Values(StepsCase{100, 32767, 2184, {"0", "-5", "-10", "-15", "-20"}},
                      StepsCase{50, 16384, 1092, {"-10", "-15", "-20", "-25"}},
                      StepsCase{20, 6553, 437, {"-15", "-20", "-25", "-30", "-35"}},
                      StepsCase{10, 3277, 218, {"-25", "-30", "-35", "-40"}},
                      StepsCase{5, 1638, 109, {"-30", "-35", "-40", "-45"}},
                      StepsCase{2, 655, 44, {"-35", "-40", "-45", "-50", "-55"}},
                      StepsCase{1, 328, 22, {"-45", "-50", "-55", "-60"}}),
    [](const ::testing::TestParamInfo<StepsCase>& param) {
      return "Percent" + std::to_string(param.param.percent);
    });

TEST(DrawSpectrum, DecibelLinesAndLabelsShareTheirRows) {
  PlotFixture f;
  DrawPlot(f, kNoChannel);
  DrawFreqFrame(*f.s, f.window);
  const Surface& b = f.s->FreqBitmap;
  // At full scale a level lies 204 x level / 32767 rows above the bottom. For 18443 that is 114.8,
  // so row 204 - 114.8 = 89.2, drawn on 89. For 3289 that is 20.5, so row 183.5, drawn on 184.
  const int32_t rows[] = {0, 89, 139, 168, 184};
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(b.Pixel(0, rows[i]), Silver) << rows[i];
    EXPECT_EQ(b.Pixel(0, rows[i] + 1), PlotBackColor) << rows[i];
    // drawn[0] is the "[dB]" title, so label i is drawn[i + 1], placed 5 px above its line in
    // window rows (plot top 274).
    EXPECT_EQ(f.painter.drawn[i + 1].y, 274 + rows[i] - 5) << rows[i];
  }
}

struct SpanCase {
  const char* name;
  int32_t spanKHz;
  uint32_t rate;
  int32_t harmonics;
  int32_t lastX;  // column of the trace's last point
};

// Names the case in test listings instead of a byte dump.
void PrintTo(const SpanCase& c, std::ostream* os) {
  *os << c.name;
}

class SpectrumSpans : public ::testing::TestWithParam<SpanCase> {};

// With nothing computed yet (FftBins 0) every point lies on the last row, so the row shows
// exactly how far the trace reaches.
TEST_P(SpectrumSpans, HarmonicsAndTheLastPoint) {
  const SpanCase& c = GetParam();
  PlotFixture f(c.rate);
  f.s->FreqSpanKHz = c.spanKHz;
  DrawPlot(f, kChannel1);
  EXPECT_EQ(f.s->HarmonicsShown, c.harmonics);
  const Surface& b = f.s->FreqBitmap;
  // Row H is the bottom row, where zero magnitude lies. Every column up to the last point, but
  // none beyond W, must hold the trace.
  for (int32_t x = 0; x < std::min(c.lastX, W + 1); ++x) {
    ASSERT_EQ(b.Pixel(x, H), Yellow) << x;
  }
  EXPECT_NE(b.Pixel(c.lastX, H), Yellow);
}

// At 22050 Hz the 20 kHz span is cut to 1022 bins, the same count as with no rate. The trace then
// stops where 474 x 1022 / 1858 = 260.7 rounds, at column 261.
INSTANTIATE_TEST_SUITE_P(
    Spans, SpectrumSpans,
    ::testing::Values(SpanCase{"Khz20At44100", 20, 44100, 1858, 474},
                      SpanCase{"Khz20At22050", 20, 22050, 1022, 261},
                      SpanCase{"Khz20WithoutRate", 20, 0, 1022, 261},
                      SpanCase{"Khz10At44100", 10, 44100, 929, 474},
                      SpanCase{"Khz10At22050", 10, 22050, 929, 474},
                      SpanCase{"Khz5", 5, 44100, 464, 474},
                      SpanCase{"Khz2", 2, 44100, 186, 475},  // one beyond the bitmap, clipped
                      SpanCase{"Khz1", 1, 22050, 93, 475}),
    [](const ::testing::TestParamInfo<SpanCase>& param) { return param.param.name; });

TEST(DrawSpectrum, BinsAboveTheComputedOnesAreDrawnAtZero) {
  // A run at 44100 Hz left its spectrum in every bin; now 22050 Hz computes up to bin 928.
  PlotFixture f(22050);
  f.s->FftBins = 928;
  f.s->Mag1.fill(1.0e6f);
  DrawPlot(f, kChannel1);
  const Surface& b = f.s->FreqBitmap;
  // The 1.0e6 magnitudes far exceed full scale.
  EXPECT_EQ(b.Pixel(200, 1), Yellow);  // clipped to row 1, never row 0
  EXPECT_NE(b.Pixel(200, 0), Yellow);
  EXPECT_EQ(b.Pixel(250, H), Yellow);  // bins 929..1022 lie beyond x = 237
  EXPECT_NE(b.Pixel(250, 1), Yellow);
}

TEST(DrawSpectrum, MagnitudesScaleLinearlyAndChannelTwoIsLime) {
  PlotFixture f;
  f.s->FftBins = 1857;
  f.s->Mag2.fill(16383.5f);  // half of full scale: 102 rows up
  DrawPlot(f, {true, true, false, true});
  EXPECT_EQ(f.s->FreqBitmap.Pixel(100, H - 102), Lime);
  // Both spectrum channels share one vertical scale.
  EXPECT_EQ(f.s->FreqYScale2, f.s->FreqYScale);
}

TEST(DrawFreqFrame, TitlesAndFrequencyLabels) {
  PlotFixture f;
  DrawFreqFrame(*f.s, f.window);
  const auto& drawn = f.painter.drawn;
  // The "[dB]" title, the five dB labels of the default 100%, ten frequency labels and the axis
  // title, in that order.
  ASSERT_EQ(drawn.size(), 1u + 5u + 10u + 1u);
  EXPECT_EQ(drawn.front(), (DrawnText{"[dB]", 185, 257, Black}));
  // Frequency label i is drawn at 205 + 474 x i / 10 - 8: i = 1 gives 244 and i = 10 gives 671.
  // Both sit two rows under the plot bottom at 478.
  EXPECT_EQ(drawn[6], (DrawnText{"  2", 244, 480, Black}));
  EXPECT_EQ(drawn[15], (DrawnText{" 20", 671, 480, Black}));
  EXPECT_EQ(drawn.back(), (DrawnText{"Frequency [kHz]", 417, 490, Black}));
}

TEST(DrawFreqFrame, FrequencyLabelsBySpan) {
  const struct {
    int32_t span;
    const char* first;
    const char* last;
  } cases[] = {{10, "  1", " 10"}, {5, "0.5", "5.0"}, {2, "0.2", "2.0"}, {1, "0.1", "1.0"}};
  for (const auto& c : cases) {
    PlotFixture f;
    f.s->FreqSpanKHz = c.span;
    DrawFreqFrame(*f.s, f.window);
    EXPECT_EQ(f.painter.drawn[6].text, c.first) << c.span;
    EXPECT_EQ(f.painter.drawn[15].text, c.last) << c.span;
  }
}

TEST(RedrawFreqPlot, CopiesTheBitmapIntoTheRectangleAndReturnsTheCount) {
  PlotFixture f(22050);
  const std::string caption = RedrawFreqPlot(*f.s, f.window, kNoChannel);
  // At 22050 Hz the default span shows 1022 harmonics, and the caption carries that count.
  EXPECT_EQ(caption, "Displayed Harmonics - 1022");
  EXPECT_EQ(f.window.Pixel(205, 274), Silver);  // the 0 dB line starts at the top-left
  EXPECT_EQ(f.window.Pixel(205 + 100, 274 + H), PlotBackColor);
}

}  // namespace
}  // namespace vscope
