#include "analysis/measure/ToneFigures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/measure/MeasureFft.h"
#include "analysis/measure/SineFit.h"

namespace vscope {
namespace {

constexpr double kFullScaleSineAmplitude = 32767.0;
constexpr int kHighestHarmonic = 10;

// The power spectrum of the windowed samples less their DC, zero-padded to a power of two, and
// what it takes to read tones off it.
struct PowerSpectrum {
  int32_t size = 0;           // transform length M
  int32_t lobe = 0;           // half-width of a tone's lobe in bins of M
  std::vector<double> power;  // |X[k]|^2, k = 0 .. M / 2
  std::span<const double> window;
  double windowSum = 0.0;

  // Bins k..j of a lobe around `centre`, inside 1 .. M / 2.
  std::pair<int32_t, int32_t> Lobe(int32_t centre) const {
    return {std::max(1, centre - lobe), std::min(size / 2, centre + lobe)};
  }
  double Sum(std::pair<int32_t, int32_t> bins) const {
    double sum = 0.0;
    for (int32_t k = bins.first; k <= bins.second; ++k) {
      sum += power[static_cast<size_t>(k)];
    }
    return sum;
  }
};

PowerSpectrum Transform(std::span<const int16_t> samples) {
  PowerSpectrum p;
  const auto length = static_cast<int32_t>(samples.size());
  // Zero-padded to at least one and a half times the length, so that a lobe spans enough bins
  // for its centroid to find the tone between them (2205, 4410 and 8820 samples become 4096,
  // 8192 and 16384 points).
  p.size = PowerOfTwoAtLeast(length + length / 2);
  p.lobe = static_cast<int32_t>(std::ceil((kLobeHalfWidth + 1.0) * p.size / length));
  p.window = BlackmanHarris7(length);
  // The window-weighted mean is the DC the spectrum sees; taking it away leaves no DC lobe
  // to cover a low tone, where the plain mean of a few periods would leave one.
  double weighted = 0.0;
  for (int32_t n = 0; n < length; ++n) {
    weighted += p.window[static_cast<size_t>(n)] * samples[static_cast<size_t>(n)];
    p.windowSum += p.window[static_cast<size_t>(n)];
  }
  const double dc = weighted / p.windowSum;
  // Kept from call to call: a transform's worth of fresh pages each frame costs more than
  // the transform.
  thread_local std::vector<double> windowed;
  windowed.assign(static_cast<size_t>(p.size), 0.0);
  for (int32_t n = 0; n < length; ++n) {
    windowed[static_cast<size_t>(n)] =
        (samples[static_cast<size_t>(n)] - dc) * p.window[static_cast<size_t>(n)];
  }
  p.power = RealPowerSpectrum(windowed);
  return p;
}

}  // namespace

std::optional<double> CrossingFrequency(std::span<const int16_t> samples, uint32_t rate,
                                        double level, double hysteresis) {
  bool armed = false;
  // The period is the slope of the crossings' times over their count, fitted to all of them:
  // each interpolated crossing errs a little, and the errors average out.
  double count = 0.0;
  double sumJ = 0.0;
  double sumT = 0.0;
  double sumJJ = 0.0;
  double sumJT = 0.0;
  for (size_t i = 1; i < samples.size(); ++i) {
    const double x = samples[i];
    if (x < level - hysteresis) {
      armed = true;
    }
    if (armed && x >= level) {
      const double before = samples[i - 1];
      const double at = static_cast<double>(i - 1) + (level - before) / (x - before);
      sumJ += count;
      sumT += at;
      sumJJ += count * count;
      sumJT += count * at;
      count += 1.0;
      armed = false;
    }
  }
  if (count < 2.0) {
    return std::nullopt;
  }
  const double period = (count * sumJT - sumJ * sumT) / (count * sumJJ - sumJ * sumJ);
  if (!(period > 0.0)) {
    return std::nullopt;
  }
  return static_cast<double>(rate) / period;
}

void MeasureTone(std::span<const int16_t> samples, uint32_t rate, ChannelMeasurement& m) {
  const PowerSpectrum p = Transform(samples);
  const int32_t half = p.size / 2;
  int32_t peak = 1;
  for (int32_t k = 2; k <= half; ++k) {
    if (p.power[static_cast<size_t>(k)] > p.power[static_cast<size_t>(peak)]) {
      peak = k;
    }
  }
  const auto fundamentalLobe = p.Lobe(peak);
  const double fundamentalPower = p.Sum(fundamentalLobe);
  if (!(fundamentalPower > 0.0)) {
    return;
  }
  // The lobe's centre of power: the window's lobe is symmetric and sampled finely enough that
  // its centroid falls on the tone.
  double moment = 0.0;
  for (int32_t k = fundamentalLobe.first; k <= fundamentalLobe.second; ++k) {
    moment += k * p.power[static_cast<size_t>(k)];
  }
  const double cycles = moment / fundamentalPower / p.size;  // per sample
  m.peakHz = cycles * rate;

  // The fundamental's level, its harmonics and what is left beside them come from the sine
  // that fits the samples best, not from the spectrum's bins: a fit takes in only one bin's
  // width of noise with each tone, where the window's lobe takes in seven times as much.
  const FittedSine fit = FitSine(samples, cycles);
  if (!fit.converged) {
    return;
  }
  m.fundamentalDb = 20.0 * std::log10(fit.amplitude / kFullScaleSineAmplitude);
  const std::vector<double> harmonics = FitHarmonics(samples, fit, kHighestHarmonic);
  if (!harmonics.empty()) {
    double squares = 0.0;
    for (const double a : harmonics) {
      squares += a * a;
    }
    const double thd = std::sqrt(squares) / fit.amplitude;
    m.thdPercent = 100.0 * thd;
    if (thd > 0.0) {
      m.thdDb = 20.0 * std::log10(thd);
    }
  }
  // Noise and distortion: whatever the sine leaves, DC aside.
  if (fit.residualMeanSquare > 0.0) {
    const double signal = fit.amplitude * fit.amplitude / 2.0;
    const double ratio = fit.residualMeanSquare / signal;
    m.thdnPercent = 100.0 * std::sqrt(ratio);
    m.thdnDb = 10.0 * std::log10(ratio);
    m.sinadDb = 10.0 * std::log10((signal + fit.residualMeanSquare) / fit.residualMeanSquare);
  }
}

}  // namespace vscope
