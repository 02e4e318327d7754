/*
 * Sets the scales of slider position 1 and derives the screen's sample counts from them, so
 * SampleRate must already be set.
 */
#include "state/ScaleDefaults.h"

#include "state/Rounding.h"

namespace vscope {

void SetScaleDefaults(ScopeState& s) {
  s.TimeBaseMs = 10.0f;
  s.TimeAmpPercent = 100;
  s.FreqAmpPercent = 100;
  s.FreqSpanKHz = 20;
  // Extended precision here, with the plots' bin width rather than the exact 44100 / 4096.
  s.HarmonicsShown = nearest(static_cast<long double>(s.FreqSpanKHz) * 1000 / 10.7666L);
  const uint32_t ratePerTen = s.SampleRate * 10u;
  s.SamplesPerScreen = nearest(static_cast<long double>(ratePerTen) *
                               static_cast<long double>(s.TimeBaseMs) / 1000.0L);
  s.DecimationStep = 4;
  // At 44100 Hz, 441000 x 10 / 1000 gives 4410 samples per screen, and 4410 / 4 = 1102.5 rounds to
  // 1102.
  s.SamplesShown = nearest(static_cast<long double>(s.SamplesPerScreen) /
                           static_cast<long double>(s.DecimationStep));
}

}  // namespace vscope
