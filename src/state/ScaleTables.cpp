/*
 * Turns a scale slider's position into its scale through one fixed table per slider, position p
 * reading entry p − 1. RangeOf's limits match the table lengths: five for the span and seven for
 * the others.
 */
#include "state/ScaleTables.h"

#include <array>

namespace vscope {
namespace {

// The float literals are the stored 32-bit values; 0.2f and 0.1f are the nearest floats.
constexpr std::array<float, 7> kTimeBaseMs = {10.0f, 5.0f, 2.0f, 1.0f, 0.5f, 0.2f, 0.1f};
// Both amplitude sliders read this one table.
constexpr std::array<int32_t, 7> kAmpPercent = {100, 50, 20, 10, 5, 2, 1};
constexpr std::array<int32_t, 5> kSpanKHz = {20, 10, 5, 2, 1};

template <typename T, size_t N>
void SetFromTable(T& target, const std::array<T, N>& table, int position) {
  // An out-of-range position changes nothing, so the scale keeps its previous value.
  if (position >= 1 && position <= static_cast<int>(N)) {
    target = table[static_cast<size_t>(position - 1)];
  }
}

}  // namespace

SliderRange RangeOf(ScaleSlider slider) {
  return {1, slider == ScaleSlider::FreqSpan ? 5 : 7};
}

void ApplySliderPosition(ScopeState& s, ScaleSlider slider, int position) {
  switch (slider) {
    case ScaleSlider::TimeBase:
      SetFromTable(s.TimeBaseMs, kTimeBaseMs, position);
      break;
    case ScaleSlider::TimeAmp:
      SetFromTable(s.TimeAmpPercent, kAmpPercent, position);
      break;
    case ScaleSlider::FreqSpan:
      SetFromTable(s.FreqSpanKHz, kSpanKHz, position);
      break;
    case ScaleSlider::FreqAmp:
      SetFromTable(s.FreqAmpPercent, kAmpPercent, position);
      break;
  }
}

}  // namespace vscope
