/*
 * Checks the rounding helper and the scale defaults set from a sample rate. Ties round to the even
 * neighbour, a new state starts at zero, and the sample counts follow the rate while the fixed
 * scale settings stay the same at every rate.
 */
#include "state/ScaleDefaults.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "state/Rounding.h"

namespace vscope {
namespace {

TEST(Nearest, TiesGoToTheEvenNeighbour) {
  EXPECT_EQ(nearest(1102.5), 1102);
  EXPECT_EQ(nearest(1103.5), 1104);
  // Negative ties go to the even neighbour too, so -0.5 becomes 0 and -1.5 becomes -2.
  EXPECT_EQ(nearest(-0.5), 0);
  EXPECT_EQ(nearest(-1.5), -2);
  EXPECT_EQ(nearest(16383.5), 16384);
  // The trigger search length: the double product of 22050 and 0.05 is exactly 1102.5.
  EXPECT_EQ(nearest(22050 * 0.05), 1102);
  // The product at 44100 leaves no half, so no tie rule applies and it rounds to 2205.
  EXPECT_EQ(nearest(44100 * 0.05), 2205);
}

TEST(ScaleDefaults, StartStateIsZero) {
  auto s = std::make_unique<ScopeState>();
  EXPECT_FALSE(s->SyncCh1);
  EXPECT_EQ(s->TimeBaseMs, 0.0f);
  // Elements far into the arrays are checked as well, so the whole state must start zeroed, not
  // just its first fields.
  EXPECT_EQ(s->WaveHeaders[9].dwBytesRecorded.load(), 0u);
  EXPECT_EQ(s->Mag2[4410], 0.0f);
}

struct DefaultsCase {
  uint32_t rate;
  int32_t samplesPerScreen;
  int32_t samplesShown;
};

class ScaleDefaultsByRate : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(ScaleDefaultsByRate, DerivedCounts) {
  const auto& c = GetParam();
  auto s = std::make_unique<ScopeState>();
  s->SampleRate = c.rate;
  SetScaleDefaults(*s);
  // These scale settings are the same for every rate in the table below.
  EXPECT_EQ(s->TimeBaseMs, 10.0f);
  EXPECT_EQ(s->TimeAmpPercent, 100);
  EXPECT_EQ(s->FreqAmpPercent, 100);
  EXPECT_EQ(s->FreqSpanKHz, 20);
  EXPECT_EQ(s->HarmonicsShown, 1858);
  EXPECT_EQ(s->DecimationStep, 4);
  EXPECT_EQ(s->SamplesPerScreen, c.samplesPerScreen);
  EXPECT_EQ(s->SamplesShown, c.samplesShown);
}

// At 44100 a screen of 10 ms holds 4410 samples; rate 0 must give zero counts rather than fail.
INSTANTIATE_TEST_SUITE_P(Rates, ScaleDefaultsByRate,
                         ::testing::Values(DefaultsCase{44100, 4410, 1102},
                                           DefaultsCase{22050, 2205, 551}, DefaultsCase{0, 0, 0}),
                         [](const auto& p) { return "Rate" + std::to_string(p.param.rate); });

}  // namespace
}  // namespace vscope
