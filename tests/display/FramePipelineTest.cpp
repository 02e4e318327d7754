#include "display/FramePipeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "PlotFixture.h"
#include "display/ClientPaint.h"
#include "display/SpectrumPlot.h"
#include "display/TimePlot.h"
#include "state/Rounding.h"

namespace vscope {
namespace {

using testing::PlotFixture;

constexpr CheckBoxStates kAll{};
constexpr CheckBoxStates kNoSpectrum{true, true, false, false};
constexpr CheckBoxStates kSpectrumOnly{false, false, true, true};

// A 1 kHz sine on channel 1, silence on channel 2, as a frame at 44100 Hz would bring.
void FillSine(ScopeState& s) {
  for (int32_t p = 0; p < WindowLength; ++p) {
    s.Ch1Samples[static_cast<size_t>(p)] = static_cast<int16_t>(
        nearest(12000.0 * std::sin(2.0 * 3.141592653589793 * 1000.0 * p / 44100.0 - 0.5)));
  }
}

std::vector<Rgb> PixelsOf(const Surface& s) {
  std::vector<Rgb> pixels;
  for (int32_t y = 0; y < s.Height(); ++y) {
    for (int32_t x = 0; x < s.Width(); ++x) {
      pixels.push_back(s.Pixel(x, y));
    }
  }
  return pixels;
}

TEST(ProcessFrame, WithBothSpectrumBoxesUntickedTheSpectrumIsNeitherComputedNorRedrawn) {
  PlotFixture f;
  f.s->SyncCh1 = true;
  PaintClientArea(*f.s, f.window, 165, kNoSpectrum);
  FillSine(*f.s);
  f.s->FreqBitmap.SetPixel(10, 10, Red);  // stands for the image of the last redraw
  const std::vector<Rgb> spectrumBefore = PixelsOf(f.s->FreqBitmap);
  const std::vector<Rgb> timeBefore = PixelsOf(f.s->TimeBitmap);

  ProcessFrame(*f.s, f.window, kNoSpectrum);

  EXPECT_EQ(PixelsOf(f.s->FreqBitmap), spectrumBefore);
  EXPECT_EQ(f.s->FftBins, 0);
  EXPECT_EQ(f.s->Mag1[93], 0.0f);
  EXPECT_NE(PixelsOf(f.s->TimeBitmap), timeBefore);
  EXPECT_GE(f.s->Trigger1, 1);
  // The untouched bitmap is still shown, and of the window only the time traces' part changes.
  EXPECT_EQ(f.window.Pixel(205 + 10, 274 + 10), Red);
  EXPECT_EQ(f.window.TakeChanged(), (PixelRect{0, 0, 694, 508}));  // the paint
  ProcessFrame(*f.s, f.window, kNoSpectrum);
  const PixelRect changed = f.window.TakeChanged();
  const PlotRect& t = f.s->TimeRect;
  EXPECT_FALSE(changed.Empty());
  EXPECT_GE(changed.left, t.left);
  EXPECT_GE(changed.top, t.top);
  EXPECT_LE(changed.right, t.left + f.s->TimeBitmap.Width());
  EXPECT_LE(changed.bottom, t.top + f.s->TimeBitmap.Height());
}

TEST(ProcessFrame, ComputesAndDrawsTheSpectrumAndLeavesTheDecorations) {
  PlotFixture f;
  f.s->SyncCh1 = true;
  PaintClientArea(*f.s, f.window, 165, kAll);
  const Surface painted = f.window;
  FillSine(*f.s);

  ProcessFrame(*f.s, f.window, kSpectrumOnly);

  EXPECT_EQ(f.s->FftBins, 1857);
  EXPECT_GT(f.s->Mag1[93], 10000.0f);  // 1 kHz lies on bin 92.9
  // The 1 kHz peak (12000 x 204 / 32767 = 75 rows) near x = nearest(93 x 10.7666 x 0.0237) = 24.
  bool peak = false;
  for (int32_t y = 0; y < 204 - 70; ++y) {
    peak = peak || f.s->FreqBitmap.Pixel(23, y) == Yellow || f.s->FreqBitmap.Pixel(24, y) == Yellow;
  }
  EXPECT_TRUE(peak);
  // Time boxes unticked: the time plot is the grid alone.
  for (int32_t x = 0; x < f.s->TimeBitmap.Width(); ++x) {
    ASSERT_NE(f.s->TimeBitmap.Pixel(x, 52), Yellow);
  }
  for (int32_t y = 0; y < 508; ++y) {
    for (int32_t x = 0; x < 694; ++x) {
      const bool inPlot = x >= 205 && x <= 679 && ((y >= 15 && y <= 224) || (y >= 274 && y <= 478));
      if (!inPlot) {
        ASSERT_EQ(f.window.Pixel(x, y), painted.Pixel(x, y)) << x << ", " << y;
      }
    }
  }
}

TEST(ProcessFrame, TheTriggerPlacesTheTrace) {
  PlotFixture f;
  f.s->SyncCh1 = true;
  FillSine(*f.s);
  ProcessFrame(*f.s, f.window, kNoSpectrum);
  // The trace starts at the rising zero crossing, within a sample step (1710, 3 rows) above the
  // quarter line; from position 0 it would start 9 rows below it.
  ASSERT_GE(f.s->Trigger1, 1);
  EXPECT_LT(f.s->Ch1Samples[static_cast<size_t>(f.s->Trigger1 - 1)], 0);
  bool startsAtCrossing = false;
  for (int32_t y = 49; y <= 52; ++y) {
    startsAtCrossing = startsAtCrossing || f.s->TimeBitmap.Pixel(0, y) == Yellow;
  }
  EXPECT_TRUE(startsAtCrossing);
}

// The plots drawn in place on the window against plots drawn into bitmaps of their own and
// copied, through frames, a frozen spectrum, redraws of either plot and a new window size.
TEST(ProcessFrame, PlotsDrawnInPlaceShowTheSamePixelsAsCopiedBitmaps) {
  PlotFixture placed;
  PlotFixture copied;
  auto paintCopied = [&](const CheckBoxStates& boxes) {
    CalcLayout(*copied.s, copied.window.Width(), copied.window.Height(), 165);
    PaintFormBackground(*copied.s, copied.window);
    RedrawTimePlot(*copied.s, copied.window, boxes);
    RedrawFreqPlot(*copied.s, copied.window, boxes);
  };
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> sample(-32768, 32767);
  auto frame = [&](const CheckBoxStates& boxes) {
    for (size_t p = 0; p < WindowLength; ++p) {
      const auto a = static_cast<int16_t>(
          nearest(9000.0 * std::sin(0.07 * static_cast<double>(p)) + sample(random) / 8.0));
      const auto b = static_cast<int16_t>(sample(random) / 2);
      placed.s->Ch1Samples[p] = copied.s->Ch1Samples[p] = a;
      placed.s->Ch2Samples[p] = copied.s->Ch2Samples[p] = b;
    }
    ProcessFrame(*placed.s, placed.window, boxes);
    ProcessFrame(*copied.s, copied.window, boxes);
  };
  auto expectSame = [&](const char* step) {
    ASSERT_TRUE(placed.s->TimeBitmap.IsPlaced()) << step;
    ASSERT_FALSE(copied.s->TimeBitmap.IsPlaced()) << step;
    ASSERT_EQ(PixelsOf(placed.window), PixelsOf(copied.window)) << step;
    ASSERT_EQ(PixelsOf(placed.s->FreqBitmap), PixelsOf(copied.s->FreqBitmap)) << step;
  };

  for (Surface* window : {&placed.window, &copied.window}) {
    window->Resize(694, 508);
  }
  PaintClientArea(*placed.s, placed.window, 165, kAll);
  paintCopied(kAll);
  frame(kAll);
  expectSame("frame");
  frame(kNoSpectrum);
  frame(kNoSpectrum);
  expectSame("frozen spectrum");
  RedrawTimePlot(*placed.s, placed.window, {true, false, false, false});
  RedrawTimePlot(*copied.s, copied.window, {true, false, false, false});
  RedrawFreqPlot(*placed.s, placed.window, kNoSpectrum);
  RedrawFreqPlot(*copied.s, copied.window, kNoSpectrum);
  expectSame("redraws");
  frame(kNoSpectrum);
  expectSame("frame after the redraws");
  for (Surface* window : {&placed.window, &copied.window}) {
    window->Resize(901, 633);
  }
  PaintClientArea(*placed.s, placed.window, 165, kSpectrumOnly);
  paintCopied(kSpectrumOnly);
  expectSame("new size");
  frame(kSpectrumOnly);
  frame(kAll);
  expectSame("frames at the new size");
}

}  // namespace
}  // namespace vscope
