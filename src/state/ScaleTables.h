#pragma once

#include <cstdint>

#include "state/ScopeState.h"

namespace vscope {

// The four scale sliders: position 1 (left) is the coarsest scale, each step right zooms in.
enum class ScaleSlider { TimeBase, TimeAmp, FreqSpan, FreqAmp };

struct SliderRange {
  int min;
  int max;
};
SliderRange RangeOf(ScaleSlider slider);

// Sets the slider's scale in the state from its table. A position outside the table leaves
// the scale as it was.
void ApplySliderPosition(ScopeState& s, ScaleSlider slider, int position);

}  // namespace vscope
