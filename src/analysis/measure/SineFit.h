#pragma once

// The sine that fits the samples best in the least-squares sense: DC, amplitude, phase and
// frequency, refined from a first guess of the frequency (the four-parameter fit of the
// digitiser standards). What the fit leaves is the noise and distortion of the signal.

#include <cstdint>
#include <span>
#include <vector>

namespace vscope {

struct FittedSine {
  double cycles = 0.0;  // per sample
  double dc = 0.0;
  double cosine = 0.0;  // the parts of the sine, its phase counted from the middle sample
  double sine = 0.0;
  double amplitude = 0.0;
  double residualMeanSquare = 0.0;
  bool converged = false;
};

FittedSine FitSine(std::span<const int16_t> samples, double cycles);

// The amplitudes of the harmonics 2 .. `highest` of the fitted sine that lie below the
// Nyquist frequency, fitted together to what the sine leaves; [0] is harmonic 2.
std::vector<double> FitHarmonics(std::span<const int16_t> samples, const FittedSine& fundamental,
                                 int highest);

}  // namespace vscope
