/*
 * Takes each channel's figures from the channel windows. TakeMeasuredBuffer copies the span the
 * last extraction wrote. Measure runs MeasureChannel on both channels and adds each channel's DC
 * offset. MeasureWindows chains the two. MeasureChannel gets the levels in one pass, then gives
 * signals that vary to the crossing and spectrum figures.
 */
#include "analysis/measure/Measurements.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/measure/ToneFigures.h"
#include "state/Rounding.h"

namespace vscope {
namespace {

// A full-scale sine's RMS, the 0 dB of every level.
constexpr double kFullScaleSineRms = 32767.0 / std::numbers::sqrt2;

// The ratio must be above 0; the only caller here checks rms > 0 before dividing.
double Db(double ratio) {
  return 20.0 * std::log10(ratio);
}

}  // namespace

int32_t MeasuredLength(const ScopeState& s) {
  // At 44100 Hz n is 4410; a 10 ms time base doubles it to 8820. The clamp keeps the copy length
  // within 0 .. WindowLength.
  const int32_t n = nearest(static_cast<double>(s.SampleRate) / 10.0);
  const int32_t length = s.TimeBaseMs == 10.0f ? 2 * n : n;
  return std::clamp(length, 0, WindowLength);
}

ChannelMeasurement MeasureChannel(std::span<const int16_t> samples, uint32_t rate) {
  ChannelMeasurement m;
  m.samples = static_cast<int32_t>(samples.size());
  // With no samples or no rate, only the sample count is set; every other figure stays 0 or empty.
  if (samples.empty() || rate == 0) {
    return m;
  }
  double sum = 0.0;
  double squares = 0.0;
  int32_t low = samples[0];
  int32_t high = samples[0];
  for (const int16_t x : samples) {
    sum += x;
    squares += static_cast<double>(x) * x;
    low = std::min<int32_t>(low, x);
    high = std::max<int32_t>(high, x);
  }
  const double count = static_cast<double>(samples.size());
  m.mean = sum / count;
  m.rms = std::sqrt(squares / count);
  m.minimum = low;
  m.maximum = high;
  m.peakToPeak = high - low;
  m.clipped = low == -32768 || high == 32767;
  // rms is 0 only when every sample is 0, and then rmsDb and crest stay empty. A full-scale sine
  // has rms 32767/√2, which gives 0 dB and a crest of about 1.414.
  if (m.rms > 0.0) {
    m.rmsDb = Db(m.rms / kFullScaleSineRms);
    // In int32, -low for -32768 is 32768, so a negative full-scale sample counts at its full
    // magnitude.
    m.crest = std::max(-low, high) / m.rms;
  }
  // A constant (silence or DC alone) has no frequency and no tone to be pure.
  if (m.peakToPeak == 0) {
    return m;
  }
  // A tenth of the swing each side keeps noise riding on a crossing from counting twice.
  m.crossingHz = CrossingFrequency(samples, rate, m.mean, 0.1 * m.peakToPeak / 2.0);
  // MeasureTone requires m.mean, which is filled above.
  MeasureTone(samples, rate, m);
  return m;
}

MeasuredBuffer TakeMeasuredBuffer(const ScopeState& s) {
  MeasuredBuffer buffer;
  buffer.sampleRate = s.SampleRate;
  const auto length = static_cast<ptrdiff_t>(MeasuredLength(s));
  buffer.channel[0].assign(s.Ch1Samples.begin(), s.Ch1Samples.begin() + length);
  buffer.channel[1].assign(s.Ch2Samples.begin(), s.Ch2Samples.begin() + length);
  buffer.dcOffset = {s.DcOffset1, s.DcOffset2};
  return buffer;
}

Measurements Measure(const MeasuredBuffer& buffer) {
  Measurements result;
  result.sampleRate = buffer.sampleRate;
  for (size_t c = 0; c < 2; ++c) {
    result.channel[c] = MeasureChannel(buffer.channel[c], buffer.sampleRate);
    // Set after MeasureChannel, which always returns dcOffset as 0.
    result.channel[c].dcOffset = buffer.dcOffset[c];
  }
  return result;
}

Measurements MeasureWindows(const ScopeState& s) {
  return Measure(TakeMeasuredBuffer(s));
}

}  // namespace vscope
