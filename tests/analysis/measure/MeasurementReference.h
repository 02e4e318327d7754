#pragma once

// The figures worked out another way than the measurement does: a least-squares fit of the
// known tones straight on the samples (no window, no transform), in long double.

#include <cstdint>
#include <span>
#include <vector>

namespace vscope {

struct FittedTones {
  long double dc = 0.0L;
  std::vector<long double> amplitude;     // [h - 1]: the tone at h times the fundamental
  long double residualMeanSquare = 0.0L;  // what the fit leaves
};

// Fits DC and the harmonics 1 .. `harmonics` of `cyclesPerSample` to the samples.
FittedTones FitTones(std::span<const int16_t> samples, double cyclesPerSample, int harmonics);

}  // namespace vscope
