#pragma once

#include "state/ScopeState.h"

namespace vscope {

// Magnitude spectra of both channel windows into Mag1 and Mag2, bins 0..FftBins, with a
// 2048-point (22050 Hz) or 4096-point (44100 Hz) radix-2 FFT scaled by 2/N.
void ComputeSpectrum(ScopeState& s);

}  // namespace vscope
