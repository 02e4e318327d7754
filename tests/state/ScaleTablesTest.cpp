/*
 * Checks the slider tables. Each position from one up sets one scale field of the state: the time
 * base to exact float values, and the two amplitudes and the span from fixed lists. A position
 * outside a slider's range leaves its field as it was.
 */
#include "state/ScaleTables.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>

namespace vscope {
namespace {

TEST(ScaleTables, TimeBaseStoresTheNearestFloats) {
  // Bit patterns are compared, so a float only one unit off in its last place still fails.
  const uint32_t bits[] = {0x41200000, 0x40a00000, 0x40000000, 0x3f800000,
                           0x3f000000, 0x3e4ccccd, 0x3dcccccd};
  auto s = std::make_unique<ScopeState>();
  for (int position = 1; position <= 7; ++position) {
    ApplySliderPosition(*s, ScaleSlider::TimeBase, position);
    EXPECT_EQ(std::bit_cast<uint32_t>(s->TimeBaseMs), bits[position - 1]) << position;
  }
}

TEST(ScaleTables, AmplitudesAndSpans) {
  auto s = std::make_unique<ScopeState>();
  // Both amplitude sliders share the same seven steps; the span slider has five.
  const int32_t amps[] = {100, 50, 20, 10, 5, 2, 1};
  const int32_t spans[] = {20, 10, 5, 2, 1};
  for (int position = 1; position <= 7; ++position) {
    ApplySliderPosition(*s, ScaleSlider::TimeAmp, position);
    ApplySliderPosition(*s, ScaleSlider::FreqAmp, position);
    EXPECT_EQ(s->TimeAmpPercent, amps[position - 1]);
    EXPECT_EQ(s->FreqAmpPercent, amps[position - 1]);
  }
  for (int position = 1; position <= 5; ++position) {
    ApplySliderPosition(*s, ScaleSlider::FreqSpan, position);
    EXPECT_EQ(s->FreqSpanKHz, spans[position - 1]);
  }
}

TEST(ScaleTables, PositionsOutsideTheTableChangeNothing) {
  auto s = std::make_unique<ScopeState>();
  ApplySliderPosition(*s, ScaleSlider::FreqSpan, 4);
  // Position 4 gave 2 kHz; zero, negatives and numbers past five must all keep it.
  for (int position : {0, 6, 7, -1}) {
    ApplySliderPosition(*s, ScaleSlider::FreqSpan, position);
    EXPECT_EQ(s->FreqSpanKHz, 2);
  }
  ApplySliderPosition(*s, ScaleSlider::TimeBase, 3);
  // Position 3 gave 2.0, and 8 lies one past the time base's last position.
  ApplySliderPosition(*s, ScaleSlider::TimeBase, 8);
  EXPECT_EQ(s->TimeBaseMs, 2.0f);
  // The ranges reported for the sliders match the lengths of the tables above.
  EXPECT_EQ(RangeOf(ScaleSlider::FreqSpan).max, 5);
  EXPECT_EQ(RangeOf(ScaleSlider::TimeAmp).max, 7);
}

}  // namespace
}  // namespace vscope
