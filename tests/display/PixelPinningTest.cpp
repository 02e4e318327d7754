// The pictures pinned to the bytes drawn before the drawing code was made faster: many seeded
// lines on a small surface and many seeded frames across the scales, each summarised by a
// 64-bit hash of every pixel. A changed hash means a changed pixel somewhere.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

#include "display/ClientPaint.h"
#include "display/FramePipeline.h"
#include "display/SpectrumPlot.h"
#include "display/TimePlot.h"
#include "state/Rounding.h"
#include "state/ScaleDefaults.h"
#include "state/ScaleTables.h"

namespace vscope {
namespace {

// FNV-1a over the pixel bytes, chained onto `hash`.
uint64_t Hash(const Surface& surface, uint64_t hash = 14695981039346656037ull) {
  // Hashes width x height x 4 bytes starting at Bits(), so both the colours and their in-memory
  // byte order feed the hash.
  const auto* bytes = reinterpret_cast<const unsigned char*>(surface.Bits());
  const size_t count = static_cast<size_t>(surface.Width()) * surface.Height() * 4;
  for (size_t i = 0; i < count; ++i) {
    // FNV-1a step: XOR in the byte, then multiply by the 64-bit FNV prime, wrapping modulo 2^64.
    // The default starting value is the FNV offset basis.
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
    // The kind sets the style: kinds 0, 3 and 6 draw dotted, even kinds set a random brush colour,
    // odd kinds clear the brush, kind 7 uses coordinates up to ±100000 and kind 5 also draws a
    // rectangle.
    const int32_t what = kind(random);
    // Only the low 24 bits of the draw are kept as the colour.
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
  // Pinned to every byte. Changing how many random numbers a kind consumes also changes this
  // value.
  EXPECT_EQ(Hash(s), 12776926717524710406ull);
}

struct FrameCase {
  uint32_t rate;
  int32_t width;
  int32_t height;
  // Slider positions passed to ApplySliderPosition, not scale values.
  int timeBase;  // slider positions
  int timeAmp;
  int freqSpan;
  int freqAmp;
  CheckBoxStates boxes;
  // Chained over the first paint and then the window after each of 12 frames.
  uint64_t hash;
};

// Tones with harmonics and noise, clipped now and then, as successive frames.
void FillFrame(ScopeState& s, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double f1 = 20.0 + unit(random) * 8000.0;
  const double f2 = 20.0 + unit(random) * 15000.0;
  // Twenty percent of frames use gain 60000, which passes 32767 and so clips. The others range
  // from 3000 to 23000, and in that branch a second unit draw is consumed.
  const double gain = unit(random) < 0.2 ? 60000.0 : 3000.0 + unit(random) * 20000.0;
  for (int32_t p = 0; p < WindowLength; ++p) {
    const double t = p / static_cast<double>(s.SampleRate);
    // Channel 1 is f1 plus a third harmonic at 0.3 of the gain plus ±250 noise. Channel 2 is a
    // cosine at half the gain with an offset of 0 to 200.
    const double a = gain * std::sin(6.283185307179586 * f1 * t) +
                     0.3 * gain * std::sin(6.283185307179586 * 3.0 * f1 * t) +
                     500.0 * (unit(random) - 0.5);
    const double b = 0.5 * gain * std::cos(6.283185307179586 * f2 * t) + 200.0 * unit(random);
    // Clamped to the int16 range before rounding, so the narrowing cast stays in range.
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
  // Each case gets its own sample stream, e.g. 44100 + 1 x 10 + 1 = 44111 for the first case.
  std::mt19937 random(c.rate + static_cast<uint32_t>(c.timeBase * 10 + c.freqSpan));
  uint64_t hash = Hash(window);
  for (int32_t frame = 0; frame < 12; ++frame) {
    FillFrame(*s, random);
    ProcessFrame(*s, window, c.boxes);
    hash = Hash(window, hash);
  }
  EXPECT_EQ(hash, c.hash);
}

// Whether both surfaces hold the same bytes.
bool SameBytes(const Surface& a, const Surface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) {
    return false;
  }
  for (int32_t y = 0; y < a.Height(); ++y) {
    // Bits() steps in 4-byte pixels, so the row stride is BytesPerLine / 4. Only Width x 4 bytes
    // of each row are compared, so bytes past the last pixel are ignored.
    if (std::memcmp(a.Bits() + y * (a.BytesPerLine() / 4), b.Bits() + y * (b.BytesPerLine() / 4),
                    static_cast<size_t>(a.Width()) * 4) != 0) {
      return false;
    }
  }
  return true;
}

// Pixels that differ between the two windows of one size outside the given parts.
int64_t ChangesOutside(const Surface& before, const Surface& after, const PixelParts& parts) {
  int64_t outside = 0;
  for (int32_t y = 0; y < after.Height(); ++y) {
    for (int32_t x = 0; x < after.Width(); ++x) {
      if (before.Pixel(x, y) == after.Pixel(x, y)) {
        continue;
      }
      bool inside = false;
      for (const PixelRect& r : parts) {
        // The parts are half-open: the right and bottom edges are excluded.
        inside = inside || (r.left <= x && x < r.right && r.top <= y && y < r.bottom);
      }
      outside += inside ? 0 : 1;
    }
  }
  return outside;
}

// A frame puts back only what the last traces covered; it must leave the very bytes that
// clearing whole plots gives, and name every changed pixel among its changed parts. Two states
// see the same seeded frames and the same changes between them (scales, boxes, rate, a redraw
// of a plot, a new window size); one of them forgets before each frame what its plots hold.
TEST(FramePixels, RepaintedPartsDrawWhatWholePlotsDraw) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, 99);
    // `parts` draws from its damage records. `whole` has them cleared before each frame, so it
    // must redraw whole plots, and the two windows must match byte for byte.
    auto parts = std::make_unique<ScopeState>();
    auto whole = std::make_unique<ScopeState>();
    Surface partsWindow(694, 508);
    Surface wholeWindow(694, 508);
    CheckBoxStates boxes;
    for (ScopeState* s : {parts.get(), whole.get()}) {
      s->SampleRate = 44100;
      s->SyncCh1 = true;
      s->SyncCh2 = true;
      SetScaleDefaults(*s);
    }
    PaintClientArea(*parts, partsWindow, 165, boxes);
    PaintClientArea(*whole, wholeWindow, 165, boxes);
    partsWindow.TakeChanged();
    int64_t outside = 0;
    int mismatches = 0;
    for (int32_t frame = 0; frame < 40; ++frame) {
      // Roughly 15% of frames move a slider, 10% toggle the rate, 5% redraw the time plot, 5%
      // redraw the spectrum, 3% resize and repaint, 12% tick or untick a box, and the rest change
      // nothing. All picks are drawn every frame, so the stream never depends on the branch taken.
      const int change = pick(random);
      const auto slider = static_cast<ScaleSlider>(pick(random) % 4);
      // Positions run from the slider's minimum to six above it.
      const int position = RangeOf(slider).min + pick(random) % 7;
      const bool tick = pick(random) % 2 == 0;
      // Widths run from 632 to 929 in steps of 3.
      const int32_t width = 632 + pick(random) * 3;
      for (auto [s, window] : {std::pair{parts.get(), &partsWindow}, {whole.get(), &wholeWindow}}) {
        if (change < 15) {
          ApplySliderPosition(*s, slider, position);
        } else if (change < 25) {
          s->SampleRate = s->SampleRate == 44100 ? 22050 : 44100;
        } else if (change < 30) {
          RedrawTimePlot(*s, *window, boxes);
        } else if (change < 35) {
          RedrawFreqPlot(*s, *window, boxes);
        } else if (change < 38) {
          window->Resize(width, 508);
          PaintClientArea(*s, *window, 165, boxes);
        }
      }
      // The boxes are one variable shared by both states, so a tick is set once.
      if (change >= 38 && change < 50) {
        bool* box[] = {&boxes.CheckBoxA1, &boxes.CheckBoxA2, &boxes.CheckBoxF1, &boxes.CheckBoxF2};
        *box[pick(random) % 4] = tick;
      }
      const auto frameSeed = static_cast<uint32_t>(random());
      std::mt19937 samples(frameSeed);
      FillFrame(*parts, samples);
      // Reseeding gives both states identical samples.
      samples.seed(frameSeed);
      FillFrame(*whole, samples);

      const Surface before = partsWindow;
      partsWindow.TakeChanged();
      ProcessFrame(*parts, partsWindow, boxes);
      // Compared only when the frame kept the window width, since ChangesOutside walks both
      // windows at one size.
      outside += before.Width() == partsWindow.Width()
                     ? ChangesOutside(before, partsWindow, partsWindow.TakeChangedParts())
                     : 0;
      whole->TimeDamage = {};
      whole->FreqDamage = {};
      ProcessFrame(*whole, wholeWindow, boxes);
      mismatches += SameBytes(partsWindow, wholeWindow) ? 0 : 1;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(outside, 0);
  }
}

// Fields run CheckBoxA1, CheckBoxA2, CheckBoxF1, CheckBoxF2, as in the box array above: OneEach
// ticks A1 and F2, TimeOnly ticks only A2.
constexpr CheckBoxStates All{};
constexpr CheckBoxStates OneEach{true, false, false, true};
constexpr CheckBoxStates TimeOnly{false, true, false, false};

// Each hash pins one rate, size, slider set and box set. Any change to the drawing, FillFrame or
// the seed formula changes it.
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
