#include "analysis/Spectrum.h"

#include <cmath>
#include <cstdint>

#include "analysis/FftKernels.h"
#include "analysis/FftTables.h"
#include "analysis/SpectrumWidth.h"
#include "state/Rounding.h"

namespace vscope {

void ComputeSpectrum(ScopeState& s, FftWidth width) {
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
  const FftTables& t = FftTablesFor(n);

  // Window positions 1..n in bit-reversed order into positions 1..n of FftIn1 and FftIn2, by
  // copying so that the windows themselves stay as they are.
  BitReversedCopy(width, t.source.data(), s.Ch1Samples.data(), s.Ch2Samples.data(), s.FftIn1.data(),
                  s.FftIn2.data(), n);
  const FftChannel c1{s.FftRe1.data() + 1, s.FftIm1.data() + 1};
  const FftChannel c2{s.FftRe2.data() + 1, s.FftIm2.data() + 1};
  const int16_t* in1 = s.FftIn1.data() + 1;
  const int16_t* in2 = s.FftIn2.data() + 1;
  int32_t half = 2;
  if (FirstTwoStages(width, in1, in2, c1, c2, t.twiddleRe.data() + 1, t.twiddleIm.data() + 1, n)) {
    half = 4;
  } else {
    FirstStage(in1, c1, n);
    FirstStage(in2, c2, n);
  }
  // Bins 0..FftBins scaled by 2/n, moved down one position so that position b holds bin b.
  // n is a power of two, so multiplying by 2/n gives exactly what doubling and dividing by n
  // would.
  const int32_t kept = s.FftBins + 1;
  const double scale = 2.0 / static_cast<double>(n);
  const int32_t last = 1 << (stages - 1);
  for (; half < last; half *= 2) {
    const size_t first = static_cast<size_t>(half - 1);
    ButterflyStage(width, c1, c2, t.twiddleRe.data() + first, t.twiddleIm.data() + first, n, half);
  }
  const double* lastRe = t.twiddleRe.data() + (last - 1);
  const double* lastIm = t.twiddleIm.data() + (last - 1);
  if (LastStageScaledMagnitudes(width, c1, c2, lastRe, lastIm, n, kept, scale, s.Mag1.data(),
                                s.Mag2.data())) {
    return;
  }
  ButterflyStage(width, c1, c2, lastRe, lastIm, n, last);
  ScaleDown(s.FftRe1.data(), kept, scale);
  ScaleDown(s.FftIm1.data(), kept, scale);
  ScaleDown(s.FftRe2.data(), kept, scale);
  ScaleDown(s.FftIm2.data(), kept, scale);
  Magnitudes(s.FftRe1.data(), s.FftIm1.data(), s.Mag1.data(), kept);
  Magnitudes(s.FftRe2.data(), s.FftIm2.data(), s.Mag2.data(), kept);
}

void ComputeSpectrum(ScopeState& s) {
  ComputeSpectrum(s, ChosenFftWidth());
}

}  // namespace vscope
