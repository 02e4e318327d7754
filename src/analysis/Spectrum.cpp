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
  BitReversedCopy(t.source.data(), s.Ch1Samples.data(), s.Ch2Samples.data(), s.FftIn1.data(),
                  s.FftIn2.data(), n);
  // Bins 0..FftBins scaled by 2/n, moved down one position so that position b holds bin b.
  // n is a power of two, so multiplying by 2/n gives exactly what doubling and dividing by n
  // would.
  const int32_t kept = s.FftBins + 1;
  const double scale = 2.0 / static_cast<double>(n);
  const int32_t last = 1 << (stages - 1);
  const double* lastRe = t.twiddleRe.data() + (last - 1);
  const double* lastIm = t.twiddleIm.data() + (last - 1);
  // Each channel goes through all its stages before the other starts: one channel's arrays
  // fit in the processor's nearest cache, both together at 4096 points do not. The channels'
  // arithmetic is independent, so the order changes no result.
  struct Channel {
    const int16_t* in;
    float* re;
    float* im;
    float* mag;
  };
  for (const Channel& channel :
       {Channel{s.FftIn1.data(), s.FftRe1.data(), s.FftIm1.data(), s.Mag1.data()},
        Channel{s.FftIn2.data(), s.FftRe2.data(), s.FftIm2.data(), s.Mag2.data()}}) {
    const FftChannel c{channel.re + 1, channel.im + 1};
    const int16_t* in = channel.in + 1;
    int32_t half = 2;
    if (FirstTwoStages(width, in, c, t.twiddleRe.data() + 1, t.twiddleIm.data() + 1, n)) {
      half = 4;
    } else {
      FirstStage(in, c, n);
    }
    for (; half < last; half *= 2) {
      const size_t first = static_cast<size_t>(half - 1);
      ButterflyStage(width, c, t.twiddleRe.data() + first, t.twiddleIm.data() + first, n, half);
    }
    if (!LastStageScaledMagnitudes(width, c, lastRe, lastIm, n, kept, scale, channel.mag)) {
      ButterflyStage(width, c, lastRe, lastIm, n, last);
      ScaleDown(channel.re, kept, scale);
      ScaleDown(channel.im, kept, scale);
      Magnitudes(channel.re, channel.im, channel.mag, kept);
    }
  }
}

void ComputeSpectrum(ScopeState& s) {
  ComputeSpectrum(s, ChosenFftWidth());
}

}  // namespace vscope
