#pragma once

// The double-precision spectrum the measurements read, apart from the scope's own transform,
// whose single-precision stages and 3.1416 are part of the picture and too coarse to measure by.

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

namespace vscope {

// The smallest power of two not below n.
int32_t PowerOfTwoAtLeast(int32_t n);

// The 7-term Blackman-Harris window of `length` points. Its side lobes lie 180 dB down, so a
// full-scale tone leaks nothing measurable into its harmonics or the noise; its main lobe
// reaches 7 bins (of the window's length) either side of the tone.
std::span<const double> BlackmanHarris7(int32_t length);

inline constexpr int32_t kLobeHalfWidth = 7;

// |X[k]|^2 for k = 0 .. N / 2 of the real samples x (N of them, a power of two, at least 4),
// X[k] = sum of x[n] e^(-2 pi i k n / N).
// The result lives until the thread's next call.
const std::vector<double>& RealPowerSpectrum(std::span<const double> x);

}  // namespace vscope
