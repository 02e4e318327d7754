/*
 * Generates test samples purely from the frame index and the rate, so every run yields identical
 * data. Read fills interleaved stereo frames and advances next_.
 */
#include "capture/backends/sim/SimSignalSource.h"

#include <cmath>
#include <numbers>

#include "state/Rounding.h"

namespace vscope {
namespace {

// Phase of a tone as a fraction of its period, from integers so that long runs keep it exact.
double PhaseOf(uint64_t n, uint64_t hz, uint32_t sampleRate) {
  // Example: n=11, hz=1000, rate 22050 gives 11000/22050, just under half a period.
  return static_cast<double>(n * hz % sampleRate) / sampleRate;
}

}  // namespace

// A zero rate becomes 1 so that the modulo in the phase never divides by zero.
SimSignalSource::SimSignalSource(uint32_t sampleRate) : rate_(sampleRate == 0 ? 1 : sampleRate) {}

int16_t SimSignalSource::Channel1(uint64_t n, uint32_t sampleRate) {
  double v = 0.0;
  for (const SimHarmonic& h : SimHarmonics) {
    const double phase = PhaseOf(n, uint64_t{SimFundamentalHz} * h.multiple, sampleRate);
    v += h.amplitude * std::sin(2.0 * std::numbers::pi * phase);
  }
  return static_cast<int16_t>(nearest(v));
}

int16_t SimSignalSource::Channel2(uint64_t n, uint32_t sampleRate) {
  // High during the first half of each period. At 44100 Hz, n=50 gives 2·22000 < 44100 (high),
  // while n=51 gives 2·22440 > 44100 (low).
  const bool high = 2 * (n * SimSquareHz % sampleRate) < sampleRate;
  return static_cast<int16_t>(SimSquareOffset + (high ? SimSquareAmplitude : -SimSquareAmplitude));
}

FrameSource::ReadResult SimSignalSource::Read(int16_t* dst, size_t frames) {
  // dst must hold 2·frames samples; the read never fails and returns every frame asked for.
  for (size_t i = 0; i < frames; ++i, ++next_) {
    dst[2 * i] = Channel1(next_, rate_);
    dst[2 * i + 1] = Channel2(next_, rate_);
  }
  return {frames, false};
}

}  // namespace vscope
