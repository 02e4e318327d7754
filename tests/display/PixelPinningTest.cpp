// The pictures pinned to the bytes drawn before the drawing code was made faster: many seeded
// lines on a small surface and many seeded frames across the scales, each summarised by a
// 64-bit hash of every pixel. A changed hash means a changed pixel somewhere.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include "display/ClientPaint.h"
#include "display/FramePipeline.h"
#include "state/Rounding.h"
#include "state/ScaleDefaults.h"
#include "state/ScaleTables.h"

namespace vscope {
namespace {

// FNV-1a over the pixel bytes, chained onto `hash`.
uint64_t Hash(const Surface& surface, uint64_t hash = 14695981039346656037ull) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(surface.Bits());
  const size_t count = static_cast<size_t>(surface.Width()) * surface.Height() * 4;
  for (size_t i = 0; i < count; ++i) {
    hash = (hash ^ bytes[i]) * 1099511628211ull;
  }
  return hash;
}

TEST(PixelPinning, SeededLinesOfEveryKind) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> near(-30, 130);
  std::uniform_int_distribution<int32_t> far(-100000, 100000);
  std::uniform_int_distribution<int32_t> kind(0, 7);
  Surface s(97, 61);
  for (int32_t k = 0; k < 20000; ++k) {
    const int32_t what = kind(random);
    s.SetPenColor(static_cast<Rgb>(random() & 0xFFFFFF));
    s.SetPenStyle(what % 3 == 0 ? PenStyle::Dotted : PenStyle::Solid);
    if (what % 2 == 0) {
      s.SetBrushColor(static_cast<Rgb>(random() & 0xFFFFFF));
    } else {
      s.SetBrushStyle(BrushStyle::Clear);
    }
    auto coordinate = [&] { return what == 7 ? far(random) : near(random); };
    s.MoveTo(coordinate(), coordinate());
    s.LineTo(coordinate(), coordinate());
    if (what == 5) {
      s.Rectangle(near(random), near(random), near(random), near(random));
    }
  }
  EXPECT_EQ(Hash(s), 12776926717524710406ull);
}

struct FrameCase {
  uint32_t rate;
  int32_t width;
  int32_t height;
  int timeBase;  // slider positions
  int timeAmp;
  int freqSpan;
  int freqAmp;
  CheckBoxStates boxes;
  uint64_t hash;
};

// Tones with harmonics and noise, clipped now and then, as successive frames.
void FillFrame(ScopeState& s, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double f1 = 20.0 + unit(random) * 8000.0;
  const double f2 = 20.0 + unit(random) * 15000.0;
  const double gain = unit(random) < 0.2 ? 60000.0 : 3000.0 + unit(random) * 20000.0;
  for (int32_t p = 0; p < WindowLength; ++p) {
    const double t = p / static_cast<double>(s.SampleRate);
    const double a = gain * std::sin(6.283185307179586 * f1 * t) +
                     0.3 * gain * std::sin(6.283185307179586 * 3.0 * f1 * t) +
                     500.0 * (unit(random) - 0.5);
    const double b = 0.5 * gain * std::cos(6.283185307179586 * f2 * t) + 200.0 * unit(random);
    s.Ch1Samples[static_cast<size_t>(p)] =
        static_cast<int16_t>(nearest(std::fmax(-32768.0, std::fmin(32767.0, a))));
    s.Ch2Samples[static_cast<size_t>(p)] =
        static_cast<int16_t>(nearest(std::fmax(-32768.0, std::fmin(32767.0, b))));
  }
}

class FramePixels : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FramePixels, SeededFramesDrawTheSameBytes) {
  const FrameCase& c = GetParam();
  auto s = std::make_unique<ScopeState>();
  s->SampleRate = c.rate;
  s->SyncCh1 = true;
  s->SyncCh2 = true;
  SetScaleDefaults(*s);
  ApplySliderPosition(*s, ScaleSlider::TimeBase, c.timeBase);
  ApplySliderPosition(*s, ScaleSlider::TimeAmp, c.timeAmp);
  ApplySliderPosition(*s, ScaleSlider::FreqSpan, c.freqSpan);
  ApplySliderPosition(*s, ScaleSlider::FreqAmp, c.freqAmp);
  Surface window(c.width, c.height);
  PaintClientArea(*s, window, 165, c.boxes);
  std::mt19937 random(c.rate + static_cast<uint32_t>(c.timeBase * 10 + c.freqSpan));
  uint64_t hash = Hash(window);
  for (int32_t frame = 0; frame < 12; ++frame) {
    FillFrame(*s, random);
    ProcessFrame(*s, window, c.boxes);
    hash = Hash(window, hash);
  }
  EXPECT_EQ(hash, c.hash);
}

constexpr CheckBoxStates All{};
constexpr CheckBoxStates OneEach{true, false, false, true};
constexpr CheckBoxStates TimeOnly{false, true, false, false};

INSTANTIATE_TEST_SUITE_P(
    Scales, FramePixels,
    ::testing::Values(FrameCase{44100, 694, 508, 1, 1, 1, 1, All, 10774455659271697887ull},
                      FrameCase{44100, 694, 508, 2, 3, 2, 4, All, 14529181450913063258ull},
                      FrameCase{44100, 694, 508, 4, 7, 5, 7, OneEach, 10161590886268669183ull},
                      FrameCase{22050, 694, 508, 3, 2, 1, 2, All, 6381537005406203431ull},
                      FrameCase{22050, 632, 487, 7, 5, 3, 6, TimeOnly, 9659302520549679281ull},
                      FrameCase{44100, 1203, 811, 5, 1, 4, 3, All, 7996474396947069199ull},
                      FrameCase{22050, 900, 600, 6, 4, 1, 5, OneEach, 15935345035231007740ull}));

}  // namespace
}  // namespace vscope
