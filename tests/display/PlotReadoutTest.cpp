#include "display/PlotReadout.h"

#include <gtest/gtest.h>

#include <memory>

namespace vscope {
namespace {

// Plots placed and scaled as a frame leaves them: 10 px per drawn point, 1 px per 10 Hz.
std::unique_ptr<ScopeState> Placed() {
  auto s = std::make_unique<ScopeState>();
  s->SampleRate = 44100;
  s->TimeRect = {100, 500, 10, 200};
  s->FreqRect = {100, 500, 250, 450};
  s->TimeXScale = 10.0f;
  s->DecimationStep = 2;
  s->SamplesShown = 40;
  s->Trigger1 = 5;
  s->Trigger2 = 7;
  s->Ch1Samples[5 + 3 * 2] = -1234;
  s->Ch2Samples[7 + 3 * 2] = 567;
  s->FreqXScale = 0.1f;
  s->HarmonicsShown = 1857;
  s->FftBins = 1857;
  s->Mag1[93] = 32767.0f / 10.0f;  // -20 dB at 93 x 10.7666 Hz
  return s;
}

TEST(PlotReadout, TimePlotGivesTimeAndEachShownChannelsSample) {
  const auto s = Placed();
  // x = 130: point 3, 6 samples from each trace's start.
  EXPECT_EQ(PlotReadout(*s, {}, 130, 50), "0.136 ms\nCh1: -1234\nCh2: 567");
  EXPECT_EQ(PlotReadout(*s, {.CheckBoxA1 = false}, 131, 50), "0.136 ms\nCh2: 567");
}

TEST(PlotReadout, SpectrumPlotGivesTheBinsFrequencyAndLevels) {
  const auto s = Placed();
  // 1001 Hz at x = 200, the nearest bin 93 (1001.29 Hz).
  EXPECT_EQ(PlotReadout(*s, {}, 200, 300), "1001.3 Hz\nCh1: -20.0 dB\nCh2: none");
  EXPECT_EQ(PlotReadout(*s, {.CheckBoxF1 = false, .CheckBoxF2 = false}, 200, 300), "1001.3 Hz");
}

TEST(PlotReadout, NothingOutsideThePlotsOrBeforeTheirScales) {
  const auto s = Placed();
  EXPECT_FALSE(PlotReadout(*s, {}, 50, 50));
  EXPECT_FALSE(PlotReadout(*s, {}, 300, 220));
  const auto unscaled = std::make_unique<ScopeState>();
  unscaled->TimeRect = s->TimeRect;
  EXPECT_FALSE(PlotReadout(*unscaled, {}, 130, 50));
}

}  // namespace
}  // namespace vscope
