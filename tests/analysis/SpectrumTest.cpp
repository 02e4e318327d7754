#include "analysis/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "state/Rounding.h"

namespace vscope {
namespace {

using Window = std::array<int16_t, WindowLength>;

struct Size {
  uint32_t rate;
  int32_t n;
  int32_t bins;
};
constexpr Size Small{22050, 2048, 928};
constexpr Size Large{44100, 4096, 1857};

std::unique_ptr<ScopeState> Analysing(uint32_t rate) {
  auto s = std::make_unique<ScopeState>();
  s->SampleRate = rate;
  return s;
}

std::string SizeName(const Size& size) {
  return "N" + std::to_string(size.n);
}
void PrintTo(const Size& size, std::ostream* out) {
  *out << SizeName(size);
}

// --- Sizes and what a call rewrites ---

class SpectrumSizes : public ::testing::TestWithParam<Size> {};

TEST_P(SpectrumSizes, RewritesExactlyBinsUpToFftBins) {
  const Size& size = GetParam();
  auto s = Analysing(size.rate);
  s->Mag1.fill(-1.0f);
  s->Mag2.fill(-2.0f);
  ComputeSpectrum(*s);
  EXPECT_EQ(s->FftSize, size.n);
  EXPECT_EQ(s->FftBins, size.bins);
  for (int32_t b = 0; b < SpectrumLength; ++b) {
    const bool kept = b <= size.bins;
    ASSERT_EQ(s->Mag1[b], kept ? 0.0f : -1.0f) << "bin " << b;
    ASSERT_EQ(s->Mag2[b], kept ? 0.0f : -2.0f) << "bin " << b;
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, SpectrumSizes, ::testing::Values(Small, Large),
                         [](const auto& p) { return SizeName(p.param); });

TEST(ComputeSpectrum, UnsupportedRateChangesNothing) {
  for (uint32_t rate : {0u, 48000u, 22051u}) {
    auto s = Analysing(rate);
    s->FftSize = 7;
    s->FftBins = 3;
    s->Ch1Samples.fill(500);
    s->Mag1.fill(-1.0f);
    s->FftRe2.fill(-3.0f);
    ComputeSpectrum(*s);
    EXPECT_EQ(s->FftSize, 7);
    EXPECT_EQ(s->FftBins, 3);
    EXPECT_EQ(s->Mag1[0], -1.0f);
    EXPECT_EQ(s->FftRe2[1], -3.0f);
    EXPECT_EQ(s->FftIn1[1], 0);
  }
}

TEST(ComputeSpectrum, LowerRateKeepsHigherBinsOfAnEarlierCapture) {
  auto s = Analysing(44100);
  s->Ch1Samples[1] = 2048;  // flat spectrum of 1.0 at 4096 points
  ComputeSpectrum(*s);
  s->SampleRate = 22050;
  s->Ch1Samples[1] = 0;
  ComputeSpectrum(*s);
  EXPECT_EQ(s->Mag1[928], 0.0f);
  EXPECT_EQ(s->Mag1[929], 1.0f);
  EXPECT_EQ(s->Mag1[1857], 1.0f);
}

// --- Exact results ---

// A constant c over positions 1..N gives bin 0 = 2|c| and nothing elsewhere; every butterfly
// then subtracts equal values or multiplies zeros, so the results are exact.
TEST_P(SpectrumSizes, ConstantInputIsPureDc) {
  const Size& size = GetParam();
  auto s = Analysing(size.rate);
  s->Ch1Samples.fill(-32768);
  s->Ch2Samples.fill(12345);
  s->Ch1Samples[0] = 999;  // window position 0 is not part of the input
  ComputeSpectrum(*s);
  EXPECT_EQ(s->Mag1[0], 65536.0f);
  EXPECT_EQ(s->Mag2[0], 24690.0f);
  for (int32_t b = 1; b <= size.bins; ++b) {
    ASSERT_EQ(s->Mag1[b], 0.0f) << "bin " << b;
    ASSERT_EQ(s->Mag2[b], 0.0f) << "bin " << b;
  }
}

// An impulse at the first input point has a flat spectrum of 2 x amplitude / N.
TEST_P(SpectrumSizes, ImpulseAtFirstPointIsFlat) {
  const Size& size = GetParam();
  auto s = Analysing(size.rate);
  s->Ch1Samples[1] = static_cast<int16_t>(size.n / 2);  // 1024 at 2048 points
  s->Ch2Samples[0] = 30000;                             // never transformed
  ComputeSpectrum(*s);
  for (int32_t b = 0; b <= size.bins; ++b) {
    ASSERT_EQ(s->Mag1[b], 1.0f) << "bin " << b;
    ASSERT_EQ(s->Mag2[b], 0.0f) << "bin " << b;
  }
}

TEST_P(SpectrumSizes, BitReversedCopyLeavesWindowsUnchanged) {
  const Size& size = GetParam();
  auto s = Analysing(size.rate);
  for (int32_t p = 0; p < WindowLength; ++p) {
    s->Ch1Samples[p] = static_cast<int16_t>(p);
    s->Ch2Samples[p] = static_cast<int16_t>(-p);
  }
  const Window before1 = s->Ch1Samples;
  const Window before2 = s->Ch2Samples;
  ComputeSpectrum(*s);
  EXPECT_EQ(s->Ch1Samples, before1);
  EXPECT_EQ(s->Ch2Samples, before2);

  const int32_t bits = size.n == 2048 ? 11 : 12;
  for (int32_t p = 0; p < size.n; ++p) {
    int32_t reversed = 0;
    for (int32_t bit = 0; bit < bits; ++bit) {
      reversed |= ((p >> bit) & 1) << (bits - 1 - bit);
    }
    ASSERT_EQ(s->FftIn1[1 + reversed], static_cast<int16_t>(1 + p)) << "point " << p;
    ASSERT_EQ(s->FftIn2[1 + reversed], static_cast<int16_t>(-1 - p)) << "point " << p;
  }
}

// --- Against a direct transform ---

// X[k] = sum of x[p] e^(-2 pi i k p / N) in long double with the exact pi, for k = 0..bins,
// scaled by 2/N like the transform under test. The twiddles are tabulated once so that the
// direct sum stays affordable at 4096 points.
struct Bins {
  std::vector<long double> re;
  std::vector<long double> im;
};

Bins DirectTransform(const Window& window, int32_t n, int32_t bins) {
  std::vector<long double> cosines(n);
  std::vector<long double> sines(n);
  for (int32_t k = 0; k < n; ++k) {
    const long double angle = 2.0L * std::numbers::pi_v<long double> * k / n;
    cosines[k] = std::cos(angle);
    sines[k] = std::sin(angle);
  }
  Bins out{std::vector<long double>(bins + 1), std::vector<long double>(bins + 1)};
  for (int32_t k = 0; k <= bins; ++k) {
    long double re = 0.0L;
    long double im = 0.0L;
    int64_t index = 0;  // k x p mod N
    for (int32_t p = 0; p < n; ++p) {
      const long double x = window[p + 1];
      re += x * cosines[index];
      im -= x * sines[index];
      index = (index + k) % n;
    }
    out.re[k] = 2.0L * re / n;
    out.im[k] = 2.0L * im / n;
  }
  return out;
}

// Deterministic full-scale noise over the whole window.
void FillNoise(Window& window, uint32_t seed) {
  uint32_t state = seed;
  for (int16_t& v : window) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    v = static_cast<int16_t>(state >> 16);
  }
}

// A sine of amplitude 10000 whose period is N / bin points, phase chosen off zero so both
// real and imaginary parts carry it.
void FillSine(Window& window, int32_t n, int32_t bin) {
  for (int32_t p = 0; p < WindowLength; ++p) {
    const double phase = 2.0 * std::numbers::pi * bin * (p - 1) / n + 0.3;
    window[p] = static_cast<int16_t>(nearest(10000.0 * std::sin(phase)));
  }
}

struct ReferenceCase {
  std::string name;
  Size size;
  void (*fill1)(Window&, int32_t n);
  void (*fill2)(Window&, int32_t n);
};

void Noise(Window& w, int32_t) {
  FillNoise(w, 0x9E3779B9u);
}
void OtherNoise(Window& w, int32_t) {
  FillNoise(w, 12345u);
}
void SineOnBin100(Window& w, int32_t n) {
  FillSine(w, n, 100);
}
void SineOnBin777(Window& w, int32_t n) {
  FillSine(w, n, 777);
}
void ImpulseAt37(Window& w, int32_t) {
  w.fill(0);
  w[37] = -20000;
}

void PrintTo(const ReferenceCase& c, std::ostream* out) {
  *out << c.name;
}

class SpectrumAgainstDirectTransform : public ::testing::TestWithParam<ReferenceCase> {};

// The transform's angle constant 3.1416 enters once per stage, so its magnitudes stay within
// about 7.4e-6 of the peak of the exact transform; 5e-5 x peak leaves room for rounding while
// a wrong index, sign or scale misses by orders of magnitude. The same angle error turns each
// bin by a few 1e-5 radians, which moves the real and imaginary parts further than the
// magnitude, so they get twice the room; they are checked because a conjugated result would
// have the right magnitudes.
TEST_P(SpectrumAgainstDirectTransform, AgreesWithinBound) {
  const auto& c = GetParam();
  auto s = Analysing(c.size.rate);
  c.fill1(s->Ch1Samples, c.size.n);
  c.fill2(s->Ch2Samples, c.size.n);
  ComputeSpectrum(*s);

  struct Channel {
    const Window& window;
    const std::array<float, SpectrumLength>& re;
    const std::array<float, SpectrumLength>& im;
    const std::array<float, SpectrumLength>& mag;
  };
  for (const Channel& ch : {Channel{s->Ch1Samples, s->FftRe1, s->FftIm1, s->Mag1},
                            Channel{s->Ch2Samples, s->FftRe2, s->FftIm2, s->Mag2}}) {
    const Bins exact = DirectTransform(ch.window, c.size.n, c.size.bins);
    long double peak = 0.0L;
    for (int32_t b = 0; b <= c.size.bins; ++b) {
      peak = std::max(peak, std::hypot(exact.re[b], exact.im[b]));
    }
    long double worstMagnitude = 0.0L;
    long double worstPart = 0.0L;
    for (int32_t b = 0; b <= c.size.bins; ++b) {
      const long double magnitude = std::hypot(exact.re[b], exact.im[b]);
      worstMagnitude = std::max(worstMagnitude, std::fabs(ch.mag[b] - magnitude));
      worstPart = std::max(
          {worstPart, std::fabs(ch.re[b] - exact.re[b]), std::fabs(ch.im[b] - exact.im[b])});
    }
    EXPECT_LE(worstMagnitude / peak, 5e-5L) << "peak " << static_cast<double>(peak);
    EXPECT_LE(worstPart / peak, 1e-4L) << "peak " << static_cast<double>(peak);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SpectrumAgainstDirectTransform,
    ::testing::Values(ReferenceCase{"NoiseAndSine2048", Small, Noise, SineOnBin100},
                      ReferenceCase{"NoiseAndSine4096", Large, Noise, SineOnBin777},
                      ReferenceCase{"ImpulseAndNoise2048", Small, ImpulseAt37, OtherNoise},
                      ReferenceCase{"ImpulseAndNoise4096", Large, ImpulseAt37, OtherNoise}),
    [](const auto& p) { return p.param.name; });

// An impulse at the second input point turns bin k by 2 x 3.1416 x k / N: the phase of each
// stage's twiddles adds up without wrapping. Against the full-precision pi the top bins would
// be about 6.7e-6 off, well outside the float rounding allowed here.
TEST_P(SpectrumSizes, AngleConstantIs3_1416) {
  const Size& size = GetParam();
  auto s = Analysing(size.rate);
  s->Ch1Samples[2] = static_cast<int16_t>(size.n / 2);
  ComputeSpectrum(*s);
  for (int32_t b = 0; b <= size.bins; ++b) {
    const long double angle = 2.0L * 3.1416L * b / size.n;
    ASSERT_NEAR(s->FftRe1[b], static_cast<double>(std::cos(angle)), 1e-6) << "bin " << b;
    ASSERT_NEAR(s->FftIm1[b], static_cast<double>(-std::sin(angle)), 1e-6) << "bin " << b;
  }
}

// A sine on a bin shows its amplitude in that bin, in sample units, and next to nothing in
// the bins beside it.
TEST_P(SpectrumSizes, SineOnBinHasItsAmplitude) {
  const Size& size = GetParam();
  auto s = Analysing(size.rate);
  FillSine(s->Ch1Samples, size.n, 100);
  ComputeSpectrum(*s);
  EXPECT_NEAR(s->Mag1[100], 10000.0f, 1.0f);
  for (int32_t b : {0, 98, 99, 101, 102, 200}) {
    EXPECT_LT(s->Mag1[b], 0.5f) << "bin " << b;
  }
}

}  // namespace
}  // namespace vscope
