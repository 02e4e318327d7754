/*
 * Checks MeasureChannel and MeasureWindows on synthetic recordings. Record builds rounded, clipped
 * 16-bit signals from chosen partials, DC and seeded Gaussian noise, so every run sees the same
 * samples. Expected figures come either from plain long double formulas or from FitTones' direct
 * least-squares fit. The tests cover pure tones, harmonic distortion, tone in noise, DC, clipping,
 * constant input, too few periods and noise alone, then measuring from a ScopeState's windows. The
 * worst deviations are printed and recorded as test properties.
 */
#include "analysis/measure/Measurements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/measure/MeasurementReference.h"

namespace vscope {
namespace {

// RMS of a full-scale sine, about 23170, so a full-scale sine reads 0 dB RMS.
constexpr double kFullScaleSineRms = 32767.0 / std::numbers::sqrt2;

struct Partial {
  // Frequency as a multiple of the fundamental.
  double harmonic;  // multiple of the fundamental
  // Peak amplitude in sample units.
  double amplitude;
  // Phase of the cosine in radians.
  double phase;
};

// A recorded signal: partials of `hz`, a DC offset and Gaussian noise, rounded and clipped to
// 16 bits as a sound card would give them.
std::vector<int16_t> Record(uint32_t rate, int32_t length, double hz,
                            const std::vector<Partial>& partials, double dc = 0.0,
                            double noise = 0.0, uint32_t seed = 1) {
  // A fixed seed makes every recording repeatable.
  std::mt19937 random(seed);
  // The distribution needs a positive deviation, so 1 is used when noise is 0. No value is drawn
  // in that case.
  std::normal_distribution<double> gauss(0.0, noise > 0.0 ? noise : 1.0);
  std::vector<int16_t> samples(static_cast<size_t>(length));
  for (int32_t n = 0; n < length; ++n) {
    double x = dc + (noise > 0.0 ? gauss(random) : 0.0);
    for (const Partial& p : partials) {
      x += p.amplitude * std::cos(2.0 * std::numbers::pi * p.harmonic * hz * n / rate + p.phase);
    }
    // Clamps before rounding so the int16 cast never overflows. Values beyond full scale become
    // exactly -32768 or 32767, as clipping would give.
    samples[static_cast<size_t>(n)] =
        static_cast<int16_t>(std::nearbyint(std::clamp(x, -32768.0, 32767.0)));
  }
  return samples;
}

// Amplitude ratio in decibels; for example, 0.1 gives -20 dB.
double Db(long double ratio) {
  return static_cast<double>(20.0L * std::log10(ratio));
}

// The plain formulas, in long double.
struct Levels {
  long double mean = 0.0L;
  long double rms = 0.0L;
};
// Mean and RMS straight from the samples, as the reference for MeasureChannel's figures.
Levels PlainLevels(const std::vector<int16_t>& x) {
  Levels l;
  for (const int16_t v : x) {
    l.mean += v;
    l.rms += static_cast<long double>(v) * v;
  }
  l.mean /= static_cast<long double>(x.size());
  l.rms = std::sqrt(l.rms / static_cast<long double>(x.size()));
  return l;
}

// The lengths a capture measures: one buffer, or two at the slowest time base.
struct Capture {
  uint32_t rate;
  int32_t length;
};
// At 22050 Hz one buffer is 2205 samples, and two buffers are 4410.
const Capture kCaptures[] = {{22050, 2205}, {22050, 4410}, {44100, 4410}, {44100, 8820}};

TEST(MeasureChannel, PureTonesGiveFrequencyAndLevel) {
  std::mt19937 random(20261218);
  double worstCrossing = 0.0;
  double worstPeak = 0.0;
  double worstLevel = 0.0;
  for (const Capture c : kCaptures) {
    for (int i = 0; i < 40; ++i) {
      // At least 10 periods in the buffer, the tone's lobe clear of the Nyquist frequency.
      const double lowest = 10.0 * c.rate / c.length;
      const double hz = std::uniform_real_distribution<double>(lowest, 0.45 * c.rate)(random);
      const double db = std::uniform_real_distribution<double>(-40.0, -0.1)(random);
      const double phase = std::uniform_real_distribution<double>(0.0, 6.28)(random);
      // Peak amplitude from the chosen level; for example, -20 dB gives about 3277.
      const double amplitude = 32767.0 * std::pow(10.0, db / 20.0);
      const auto x = Record(c.rate, c.length, hz, {{1.0, amplitude, phase}});
      const ChannelMeasurement m = MeasureChannel(x, c.rate);
      SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.length << " samples, " << hz
                                      << " Hz at " << db << " dB");
      // Stops this case before any empty optional is dereferenced below.
      ASSERT_TRUE(m.crossingHz && m.peakHz && m.rmsDb && m.fundamentalDb);
      worstCrossing = std::max(worstCrossing, std::fabs(*m.crossingHz / hz - 1.0));
      worstPeak = std::max(worstPeak, std::fabs(*m.peakHz / hz - 1.0));
      EXPECT_NEAR(*m.crossingHz / hz, 1.0, 1e-4);
      EXPECT_NEAR(*m.peakHz / hz, 1.0, 1e-4);

      const Levels plain = PlainLevels(x);
      EXPECT_NEAR(m.mean, static_cast<double>(plain.mean), 1e-9);
      EXPECT_NEAR(*m.rmsDb, Db(plain.rms / kFullScaleSineRms), 1e-6);
      // A fundamental-only fit gives the reference amplitude of the tone.
      const FittedTones fit = FitTones(x, hz / c.rate, 1);
      const double fundamentalError = std::fabs(*m.fundamentalDb - Db(fit.amplitude[0] / 32767.0L));
      worstLevel = std::max(worstLevel, fundamentalError);
      EXPECT_LT(fundamentalError, 0.01);
    }
  }
  // Stores the worst errors in the test report's properties.
  RecordProperty("worst_crossing_relative", std::to_string(worstCrossing));
  RecordProperty("worst_peak_relative", std::to_string(worstPeak));
  RecordProperty("worst_fundamental_db", std::to_string(worstLevel));
  std::printf("pure tones: crossing %.2e, peak %.2e relative; fundamental %.2e dB\n", worstCrossing,
              worstPeak, worstLevel);
}

// Harmonics 2 to 10 at levels that put the THD from -20 to -100 dB.
TEST(MeasureChannel, HarmonicsGiveTheirDistortion) {
  std::mt19937 random(7);
  double worst[3] = {0.0, 0.0, 0.0};  // THD to -90 dB, THD+N, SINAD
  for (const Capture c : kCaptures) {
    for (double thdTarget = -20.0; thdTarget >= -100.0; thdTarget -= 5.0) {
      const double lowest = 10.0 * c.rate / c.length;
      // All ten harmonics and their lobes below the Nyquist frequency.
      const double hz =
          std::uniform_real_distribution<double>(lowest, 0.045 * c.rate - lowest)(random);
      const double amplitude = 30000.0;
      std::vector<Partial> partials = {{1.0, amplitude, 0.3}};
      // Harmonic h carries a share of the distortion's power falling with h.
      double shares = 0.0;
      for (int h = 2; h <= 10; ++h) {
        shares += 1.0 / h;
      }
      // The distortion's total amplitude; for example, -20 dB of 30000 gives 3000.
      const double total = amplitude * std::pow(10.0, thdTarget / 20.0);
      for (int h = 2; h <= 10; ++h) {
        const double phase = std::uniform_real_distribution<double>(0.0, 6.28)(random);
        // Squared amplitudes are total² / (h * shares), and those shares sum to total², so the
        // harmonics together hit thdTarget exactly before rounding.
        partials.push_back({static_cast<double>(h), total * std::sqrt(1.0 / h / shares), phase});
      }
      const auto x = Record(c.rate, c.length, hz, partials);
      const ChannelMeasurement m = MeasureChannel(x, c.rate);
      SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.length << " samples, " << hz
                                      << " Hz, THD " << thdTarget << " dB");
      ASSERT_TRUE(m.thdDb && m.thdnDb && m.sinadDb && m.thdPercent);

      // A ten-harmonic fit gives the reference THD from the measured harmonics themselves, after
      // rounding.
      const FittedTones all = FitTones(x, hz / c.rate, 10);
      long double squares = 0.0L;
      for (int h = 2; h <= 10; ++h) {
        squares += all.amplitude[h - 1] * all.amplitude[h - 1];
      }
      const double thd = Db(std::sqrt(squares) / all.amplitude[0]);
      // Percent and dB must agree; for example, -40 dB is 1 %.
      EXPECT_NEAR(*m.thdPercent, 100.0 * std::pow(10.0, *m.thdDb / 20.0), 1e-9);
      if (thdTarget >= -90.0) {
        worst[0] = std::max(worst[0], std::fabs(*m.thdDb - thd));
        EXPECT_NEAR(*m.thdDb, thd, 0.1);
      } else {
        // Below -90 dB the harmonics are smaller than one step of the samples.
        EXPECT_NEAR(*m.thdDb, thd, 0.5);
      }

      // With only the fundamental fitted, the harmonics and rounding noise all fall into the
      // residual. That residual is the reference for THD+N and SINAD.
      const FittedTones one = FitTones(x, hz / c.rate, 1);
      // Mean power of a sine, amplitude² / 2.
      const long double signal = one.amplitude[0] * one.amplitude[0] / 2.0L;
      const double thdn = static_cast<double>(10.0L * std::log10(one.residualMeanSquare / signal));
      const double sinad = static_cast<double>(
          10.0L * std::log10((signal + one.residualMeanSquare) / one.residualMeanSquare));
      worst[1] = std::max(worst[1], std::fabs(*m.thdnDb - thdn));
      worst[2] = std::max(worst[2], std::fabs(*m.sinadDb - sinad));
      EXPECT_NEAR(*m.thdnDb, thdn, 0.1);
      EXPECT_NEAR(*m.sinadDb, sinad, 0.1);
    }
  }
  std::printf("harmonics: THD %.3f dB, THD+N %.3f dB, SINAD %.3f dB worst\n", worst[0], worst[1],
              worst[2]);
}

TEST(MeasureChannel, NoiseBesideAToneCountsInThdN) {
  std::mt19937 random(11);
  double worst = 0.0;
  for (const Capture c : kCaptures) {
    for (double noise : {3.0, 30.0, 300.0, 3000.0}) {
      const double hz = std::uniform_real_distribution<double>(200.0, 0.4 * c.rate)(random);
      // Seeding with the length gives each capture its own noise, fixed from run to run.
      const auto x = Record(c.rate, c.length, hz, {{1.0, 20000.0, 1.0}}, 0.0, noise, c.length);
      const ChannelMeasurement m = MeasureChannel(x, c.rate);
      SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << hz << " Hz, noise " << noise);
      ASSERT_TRUE(m.thdnDb && m.peakHz);
      EXPECT_NEAR(*m.peakHz / hz, 1.0, 1e-4);
      const FittedTones one = FitTones(x, hz / c.rate, 1);
      const long double signal = one.amplitude[0] * one.amplitude[0] / 2.0L;
      const double thdn = static_cast<double>(10.0L * std::log10(one.residualMeanSquare / signal));
      worst = std::max(worst, std::fabs(*m.thdnDb - thdn));
      EXPECT_NEAR(*m.thdnDb, thdn, 0.1);
    }
  }
  std::printf("tone in noise: THD+N %.3f dB worst\n", worst);
}

TEST(MeasureChannel, DcOffsetMovesOnlyTheMean) {
  for (const Capture c : kCaptures) {
    const auto plain = Record(c.rate, c.length, 997.0, {{1.0, 10000.0, 0.5}});
    // The same tone shifted by -4000; only the mean should move.
    const auto offset = Record(c.rate, c.length, 997.0, {{1.0, 10000.0, 0.5}}, -4000.0);
    const ChannelMeasurement a = MeasureChannel(plain, c.rate);
    const ChannelMeasurement b = MeasureChannel(offset, c.rate);
    EXPECT_NEAR(b.mean - a.mean, -4000.0, 1e-9);
    EXPECT_NEAR(*b.crossingHz, *a.crossingHz, 1e-6 * 997.0);
    EXPECT_NEAR(*b.peakHz, *a.peakHz, 1e-6 * 997.0);
    EXPECT_NEAR(*b.thdnDb, *a.thdnDb, 0.1);
    EXPECT_GT(*b.rmsDb, *a.rmsDb);  // the RMS takes the DC in, as a meter on DC would
  }
}

TEST(MeasureChannel, ClippedToneSaysSoAndShowsItsHarmonics) {
  // An amplitude of 40000 exceeds the 16-bit range, so Record clips the peaks.
  const auto x = Record(44100, 4410, 1000.0, {{1.0, 40000.0, 0.0}});
  const ChannelMeasurement m = MeasureChannel(x, 44100);
  EXPECT_TRUE(m.clipped);
  EXPECT_EQ(m.minimum, -32768);
  EXPECT_EQ(m.maximum, 32767);
  // 32767 − (−32768) = 65535.
  EXPECT_EQ(m.peakToPeak, 65535);
  ASSERT_TRUE(m.thdDb && m.crossingHz);
  EXPECT_GT(*m.thdDb, -30.0);
  EXPECT_NEAR(*m.crossingHz, 1000.0, 0.1);
  // 32000 stays inside the range, so the tone is not clipped.
  EXPECT_FALSE(MeasureChannel(Record(44100, 4410, 1000.0, {{1.0, 32000.0, 0.0}}), 44100).clipped);
}

// Where a figure means nothing it is empty.
TEST(MeasureChannel, ConstantsHaveNoFrequencyOrDistortion) {
  const std::vector<int16_t> silence(4410, 0);
  // All-zero input has zero RMS, which leaves every dB figure, the crest and every frequency
  // empty.
  const ChannelMeasurement quiet = MeasureChannel(silence, 44100);
  EXPECT_EQ(quiet.rms, 0.0);
  EXPECT_FALSE(quiet.rmsDb || quiet.crest || quiet.crossingHz || quiet.peakHz ||
               quiet.fundamentalDb || quiet.thdDb || quiet.thdnDb || quiet.sinadDb);

  const std::vector<int16_t> dc(2205, -1200);
  const ChannelMeasurement level = MeasureChannel(dc, 22050);
  EXPECT_EQ(level.mean, -1200.0);
  ASSERT_TRUE(level.rmsDb && level.crest);
  EXPECT_NEAR(*level.rmsDb, Db(1200.0L / kFullScaleSineRms), 1e-9);
  // For a constant, the peak equals the RMS, so the crest is exactly 1.
  EXPECT_EQ(*level.crest, 1.0);
  EXPECT_FALSE(level.crossingHz || level.peakHz || level.thdDb || level.sinadDb);
}

TEST(MeasureChannel, LessThanAPeriodHasNoCrossingFrequency) {
  // 3 Hz over 100 ms: one rising crossing at most.
  const auto x = Record(44100, 4410, 3.0, {{1.0, 10000.0, 3.0}});
  EXPECT_FALSE(MeasureChannel(x, 44100).crossingHz);
}

TEST(MeasureChannel, NoiseAloneHasItsLevel) {
  // No partials, so hz plays no part: Gaussian noise of deviation 1000, seed 5.
  const auto x = Record(44100, 8820, 1.0, {}, 0.0, 1000.0, 5);
  const ChannelMeasurement m = MeasureChannel(x, 44100);
  const Levels plain = PlainLevels(x);
  EXPECT_NEAR(*m.rmsDb, Db(plain.rms / kFullScaleSineRms), 1e-6);
  // Crest is the larger of |minimum| and maximum, divided by the RMS.
  EXPECT_NEAR(*m.crest, std::max(-m.minimum, m.maximum) / static_cast<double>(plain.rms), 1e-9);
  EXPECT_FALSE(m.clipped);
}

// The windows as the last extraction wrote them: one buffer, or two at 10 ms per division.
TEST(MeasureWindows, MeasuresTheExtractedBuffers) {
  for (const float timeBase : {10.0f, 5.0f}) {
    auto s = std::make_unique<ScopeState>();
    s->SampleRate = 22050;
    s->TimeBaseMs = timeBase;
    s->DcOffset2 = 7;
    // Two buffers at 10 ms (4410 samples at 22050 Hz), one below it (2205 samples).
    const int32_t length = timeBase == 10.0f ? 4410 : 2205;
    ASSERT_EQ(MeasuredLength(*s), length);
    const auto x = Record(22050, length, 441.0, {{1.0, 5000.0, 0.0}});
    std::copy(x.begin(), x.end(), s->Ch1Samples.begin());
    // A full-scale sample just past the measured length must not reach the maximum, which stays at
    // 5000.
    s->Ch1Samples[static_cast<size_t>(length)] = 32767;  // beyond what was extracted
    const Measurements m = MeasureWindows(*s);
    EXPECT_EQ(m.sampleRate, 22050u);
    EXPECT_EQ(m.channel[0].samples, length);
    EXPECT_EQ(m.channel[0].maximum, 5000);
    EXPECT_NEAR(*m.channel[0].peakHz, 441.0, 0.01);
    // Channel 2's offset comes from DcOffset2. Its samples are never set, so it has no RMS level.
    EXPECT_EQ(m.channel[1].dcOffset, 7);
    EXPECT_FALSE(m.channel[1].rmsDb);
  }
}

}  // namespace
}  // namespace vscope
