// ComputeSpectrum against the plain loops it stands for, bit for bit, at every vector width
// this processor runs, on the inputs that stress a transform's rounding: full-scale noise,
// tones, clipping, silence, impulses and constants, at both rates.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/SpectrumReference.h"
#include "analysis/SpectrumWidth.h"
#include "state/Rounding.h"

namespace vscope {
namespace {

using Window = std::array<int16_t, WindowLength>;

struct Input {
  std::string name;
  Window ch1{};
  Window ch2{};
};

int16_t Clip(double v) {
  return static_cast<int16_t>(nearest(std::fmax(-32768.0, std::fmin(32767.0, v))));
}

// A tone of the given amplitude (clipped to 16 bits when above full scale), frequency in
// cycles per sample and phase, plus uniform noise of the given peak.
Window Tone(std::mt19937& random, double amplitude, double noise) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double cycles = unit(random) * 0.5;
  const double phase = unit(random) * 6.283185307179586;
  Window w{};
  for (int32_t p = 0; p < WindowLength; ++p) {
    const double hiss = noise * (2.0 * unit(random) - 1.0);
    w[p] = Clip(amplitude * std::sin(6.283185307179586 * cycles * p + phase) + hiss);
  }
  return w;
}

Window Noise(std::mt19937& random, int32_t peak) {
  std::uniform_int_distribution<int32_t> value(-peak - 1, peak);
  Window w{};
  for (auto& v : w) {
    v = static_cast<int16_t>(value(random));
  }
  return w;
}

std::vector<Input> EdgeInputs() {
  std::vector<Input> inputs;
  auto add = [&](std::string name, const std::function<void(Window&, Window&)>& fill) {
    Input in{std::move(name)};
    fill(in.ch1, in.ch2);
    inputs.push_back(std::move(in));
  };
  add("silence", [](Window&, Window&) {});
  add("impulse at 1", [](Window& a, Window& b) { a[1] = 1024, b[1] = -32768; });
  add("impulse at 0", [](Window& a, Window& b) { a[0] = 32767, b[0] = -32768; });
  add("impulse at last", [](Window& a, Window& b) { a[2048] = 5, b[4096] = -7; });
  add("constant", [](Window& a, Window& b) { a.fill(1234), b.fill(-32768); });
  add("full-scale square", [](Window& a, Window& b) {
    for (int32_t p = 0; p < WindowLength; ++p) {
      a[p] = (p / 7) % 2 == 0 ? 32767 : -32768;
      b[p] = p % 2 == 0 ? -32768 : 32767;
    }
  });
  add("sine on bin 100", [](Window& a, Window& b) {
    for (int32_t p = 0; p < WindowLength; ++p) {
      a[p] = Clip(10000.0 * std::sin(6.283185307179586 * 100.0 * (p - 1) / 2048.0));
      b[p] = Clip(10000.0 * std::cos(6.283185307179586 * 100.0 * (p - 1) / 4096.0));
    }
  });
  return inputs;
}

std::vector<Input> RandomInputs(uint32_t seed, int32_t count) {
  std::mt19937 random(seed);
  std::vector<Input> inputs;
  for (int32_t k = 0; k < count; ++k) {
    Input in{"random " + std::to_string(seed) + "/" + std::to_string(k)};
    switch (k % 5) {
      case 0:
        in.ch1 = Noise(random, 32767);
        in.ch2 = Noise(random, 32767);
        break;
      case 1:
        in.ch1 = Tone(random, 20000.0, 50.0);
        in.ch2 = Tone(random, 300.0, 0.0);
        break;
      case 2:  // clipping
        in.ch1 = Tone(random, 90000.0, 0.0);
        in.ch2 = Tone(random, 40000.0, 2000.0);
        break;
      case 3:  // near silence
        in.ch1 = Noise(random, 1);
        in.ch2 = Tone(random, 2.0, 0.0);
        break;
      default:
        in.ch1 = Tone(random, 8000.0, 8000.0);
        in.ch2 = Noise(random, 100);
        break;
    }
    inputs.push_back(std::move(in));
  }
  return inputs;
}

template <typename Array>
bool SameBits(const Array& a, const Array& b) {
  return std::memcmp(a.data(), b.data(), sizeof(a)) == 0;
}

// Runs every input through both versions on two states that live across the inputs, the rate
// changing between them, so leftovers that a call must not touch are compared too.
void ExpectSameBits(FftWidth width, const std::vector<Input>& inputs) {
  auto expected = std::make_unique<ScopeState>();
  auto actual = std::make_unique<ScopeState>();
  size_t k = 0;
  for (const Input& in : inputs) {
    for (uint32_t rate : {44100u, 22050u}) {
      SCOPED_TRACE(in.name + " at " + std::to_string(rate) + " Hz");
      for (ScopeState* s : {expected.get(), actual.get()}) {
        s->SampleRate = rate;
        s->Ch1Samples = in.ch1;
        s->Ch2Samples = in.ch2;
      }
      ReferenceSpectrum(*expected);
      ComputeSpectrum(*actual, width);
      ASSERT_EQ(actual->FftSize, expected->FftSize);
      ASSERT_EQ(actual->FftBins, expected->FftBins);
      ASSERT_TRUE(SameBits(actual->FftIn1, expected->FftIn1));
      ASSERT_TRUE(SameBits(actual->FftIn2, expected->FftIn2));
      ASSERT_TRUE(SameBits(actual->FftRe1, expected->FftRe1));
      ASSERT_TRUE(SameBits(actual->FftIm1, expected->FftIm1));
      ASSERT_TRUE(SameBits(actual->FftRe2, expected->FftRe2));
      ASSERT_TRUE(SameBits(actual->FftIm2, expected->FftIm2));
      ASSERT_TRUE(SameBits(actual->Mag1, expected->Mag1));
      ASSERT_TRUE(SameBits(actual->Mag2, expected->Mag2));
      ASSERT_TRUE(SameBits(actual->Ch1Samples, in.ch1));
      ASSERT_TRUE(SameBits(actual->Ch2Samples, in.ch2));
    }
    ++k;
  }
  EXPECT_EQ(k, inputs.size());
}

class SpectrumBits : public ::testing::TestWithParam<FftWidth> {
 protected:
  void SetUp() override {
    const std::string missing = FftWidthMissing(GetParam());
    if (!missing.empty()) {
      GTEST_SKIP() << missing;
    }
  }
};

TEST_P(SpectrumBits, EdgeInputsMatchThePlainLoop) {
  ExpectSameBits(GetParam(), EdgeInputs());
}

TEST_P(SpectrumBits, SeededRandomWindowsMatchThePlainLoop) {
  ExpectSameBits(GetParam(), RandomInputs(20261217u, 60));
}

INSTANTIATE_TEST_SUITE_P(Widths, SpectrumBits, ::testing::ValuesIn(AllFftWidths),
                         [](const auto& p) { return std::string(FftWidthName(p.param)); });

// A width is chosen by name where this processor runs it; anything else leaves the widest, and
// a width it lacks is never chosen.
TEST(SpectrumWidthChoice, SettingsChooseOnlyWidthsThisProcessorRuns) {
  const FftWidth widest = WidestFftWidth();
  EXPECT_EQ(FftWidthForSetting(nullptr), widest);
  for (const char* other : {"", "auto", "AVX2", "sse", "avx2 ", "neon"}) {
    EXPECT_EQ(FftWidthForSetting(other), widest) << other;
  }
  const FftWidth before = ChosenFftWidth();
  for (FftWidth width : AllFftWidths) {
    SCOPED_TRACE(FftWidthName(width));
    EXPECT_EQ(FftWidthNamed(FftWidthName(width)), width);
    const bool runs = FftWidthRuns(width);
    EXPECT_EQ(FftWidthForSetting(FftWidthName(width)), runs ? width : widest);
    EXPECT_EQ(ChooseFftWidth(width), runs);
    EXPECT_EQ(ChosenFftWidth(), runs ? width : before);
    ChooseFftWidth(before);
  }
  EXPECT_TRUE(FftWidthRuns(FftWidth::Sse2));
}

}  // namespace
}  // namespace vscope
