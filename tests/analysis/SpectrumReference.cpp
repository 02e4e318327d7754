#include "analysis/SpectrumReference.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "state/Rounding.h"

namespace vscope {
namespace {

using Samples = std::array<int16_t, WindowLength>;
using Integers = std::array<int16_t, SpectrumLength>;
using Floats = std::array<float, SpectrumLength>;

// The angle constant of the transform. Its twiddle factors are built from this value rather
// than full-precision pi, which shifts every bin above 0 very slightly.
constexpr double Pi = 3.1416;

// Window positions 1..n in bit-reversed order into positions 1..n of `out`, by copying so
// that the window itself stays as it is. The last position maps onto itself and is the one
// the loop does not reach.
void BitReversedCopy(const Samples& in1, const Samples& in2, Integers& out1, Integers& out2,
                     int32_t n, int32_t half) {
  int32_t j = 1;
  for (int32_t i = 1; i <= n - 1; ++i) {
    if (j >= i) {
      out1[i] = in1[j];
      out1[j] = in1[i];
      out2[i] = in2[j];
      out2[j] = in2[i];
    }
    int32_t k = half;
    while (j > k) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
  out1[n] = in1[n];
  out2[n] = in2[n];
}

// One butterfly on positions i and ip with the twiddle (ur, ui). The products stay in double
// between the loads and the four 32-bit stores.
inline void Butterfly(Floats& re, Floats& im, int32_t i, int32_t ip, double ur, double ui) {
  const double tr = static_cast<double>(re[ip]) * ur - static_cast<double>(im[ip]) * ui;
  const double ti = static_cast<double>(im[ip]) * ur + static_cast<double>(re[ip]) * ui;
  re[ip] = static_cast<float>(static_cast<double>(re[i]) - tr);
  im[ip] = static_cast<float>(static_cast<double>(im[i]) - ti);
  re[i] = static_cast<float>(static_cast<double>(re[i]) + tr);
  im[i] = static_cast<float>(static_cast<double>(im[i]) + ti);
}

// Radix-2 decimation in time over positions 1..n of both channels, in place. Each stage
// evaluates one cosine and one sine; its other twiddles come from the complex recurrence.
void Butterflies(ScopeState& s, int32_t n, int32_t stages) {
  int32_t le = 1;
  for (int32_t stage = 0; stage < stages; ++stage) {
    le *= 2;
    const int32_t h = le / 2;
    const double wr = std::cos(Pi / h);
    const double wi = -std::sin(Pi / h);
    // Both channels would keep identical accumulators, so they share one.
    double ur = 1.0;
    double ui = 0.0;
    for (int32_t j = 1; j <= h; ++j) {
      for (int32_t i = j; i <= n; i += le) {
        const int32_t ip = i + h;
        Butterfly(s.FftRe1, s.FftIm1, i, ip, ur, ui);
        Butterfly(s.FftRe2, s.FftIm2, i, ip, ur, ui);
      }
      const double nextUr = ur * wr - ui * wi;
      ui = ui * wr + ur * wi;
      ur = nextUr;
    }
  }
}

// Bins 0..bins scaled by 2/n, moved down by one position so that position b holds bin b.
void ScaleAndShift(Floats& re, Floats& im, int32_t n, int32_t bins) {
  const auto size = static_cast<double>(n);
  for (int32_t q = 1; q <= bins + 1; ++q) {
    re[q - 1] = static_cast<float>(2.0 * static_cast<double>(re[q]) / size);
    im[q - 1] = static_cast<float>(2.0 * static_cast<double>(im[q]) / size);
  }
}

void Magnitudes(const Floats& re, const Floats& im, Floats& mag, int32_t bins) {
  for (int32_t b = 0; b <= bins; ++b) {
    const auto r = static_cast<double>(re[b]);
    const auto i = static_cast<double>(im[b]);
    mag[b] = static_cast<float>(std::sqrt(i * i + r * r));
  }
}

}  // namespace

void ReferenceSpectrum(ScopeState& s) {
  // Both rates give the same bin spacing, 10.7666015625 Hz; the kept bins end at the last
  // one not above 10 kHz or 20 kHz.
  if (s.SampleRate == 22050) {
    s.FftSize = 2048;
    s.FftBins = 928;
  } else if (s.SampleRate == 44100) {
    s.FftSize = 4096;
    s.FftBins = 1857;
  } else {
    return;
  }
  const int32_t n = s.FftSize;
  const int32_t stages = nearest(std::log(static_cast<double>(n)) / std::log(2.0) + 0.1);
  const int32_t half = nearest(static_cast<double>(n) / 2.0);

  BitReversedCopy(s.Ch1Samples, s.Ch2Samples, s.FftIn1, s.FftIn2, n, half);
  for (int32_t p = 1; p <= n; ++p) {
    s.FftRe1[p] = s.FftIn1[p];
    s.FftIm1[p] = 0.0f;
    s.FftRe2[p] = s.FftIn2[p];
    s.FftIm2[p] = 0.0f;
  }
  Butterflies(s, n, stages);
  ScaleAndShift(s.FftRe1, s.FftIm1, n, s.FftBins);
  ScaleAndShift(s.FftRe2, s.FftIm2, n, s.FftBins);
  Magnitudes(s.FftRe1, s.FftIm1, s.Mag1, s.FftBins);
  Magnitudes(s.FftRe2, s.FftIm2, s.Mag2, s.FftBins);
}

}  // namespace vscope
