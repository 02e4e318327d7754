// One displayed frame at the start window's size (694 x 508), 44100 Hz, both channels in both
// plots: trigger, both spectra, both plot bitmaps and the blit. A frame may take at most the
// 100 ms of audio it shows; the counter share_of_100ms_pct is the frame's share of that
// (the aim is 1 % or less). The frame without its spectrum runs beside it for comparison, and
// so does the frame with plot bitmaps of their own, copied onto the window as before the plots
// were drawn in place, and the frame that clears both plots whole, as before frames put back
// only what the last traces covered. These tones are loud, so their traces cover most of each
// plot; a quieter input leaves more of the plots alone.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>

#include "display/ClientPaint.h"
#include "display/FramePipeline.h"
#include "state/Rounding.h"
#include "state/ScaleDefaults.h"
#include "state/ScopeState.h"

namespace vscope {
namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr int32_t FrameCount = 4;  // successive frames, so each pass sees new samples

using Window = std::array<int16_t, WindowLength>;

// Music-like input: a 220 Hz tone with harmonics on channel 1, a 1 kHz tone with a weaker
// 5.3 kHz one on channel 2, both over a little noise and a slow drift of phase between frames.
struct Frames {
  std::array<Window, FrameCount> ch1{};
  std::array<Window, FrameCount> ch2{};
};

std::unique_ptr<Frames> MakeFrames() {
  auto frames = std::make_unique<Frames>();
  uint32_t noise = 0x2545F491u;
  for (int32_t f = 0; f < FrameCount; ++f) {
    for (int32_t p = 0; p < WindowLength; ++p) {
      const double t = (p + f * 4410) / 44100.0;
      noise = noise * 1664525u + 1013904223u;
      const double hiss = static_cast<double>(static_cast<int16_t>(noise >> 16)) / 64.0;
      const double a = 9000.0 * std::sin(TwoPi * 220.0 * t) + 3000.0 * std::sin(TwoPi * 440.0 * t) +
                       1500.0 * std::sin(TwoPi * 660.0 * t + 1.0) + hiss;
      const double b =
          12000.0 * std::sin(TwoPi * 1000.0 * t) + 2000.0 * std::sin(TwoPi * 5300.0 * t) - hiss;
      frames->ch1[static_cast<size_t>(f)][static_cast<size_t>(p)] =
          static_cast<int16_t>(nearest(a));
      frames->ch2[static_cast<size_t>(f)][static_cast<size_t>(p)] =
          static_cast<int16_t>(nearest(b));
    }
  }
  return frames;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

enum class Plots { InPlace, Copied, ClearedWhole };

void RunFrames(benchmark::State& state, const CheckBoxStates& boxes, Plots plots = Plots::InPlace) {
  const auto frames = MakeFrames();
  auto s = std::make_unique<ScopeState>();
  s->SampleRate = 44100;
  s->SyncCh1 = true;
  SetScaleDefaults(*s);
  Surface window(694, 508);
  PaintClientArea(*s, window, 165, boxes);
  if (plots == Plots::Copied) {
    s->TimeBitmap = Surface(s->TimeBitmap);
    s->FreqBitmap = Surface(s->FreqBitmap);
  }

  int32_t next = 0;
  double frameSeconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();  // filling the channel windows belongs to the capture, not the frame
    s->Ch1Samples = frames->ch1[static_cast<size_t>(next)];
    s->Ch2Samples = frames->ch2[static_cast<size_t>(next)];
    next = (next + 1) % FrameCount;
    if (plots == Plots::ClearedWhole) {
      s->TimeDamage = {};
      s->FreqDamage = {};
    }
    state.ResumeTiming();

    const double start = ThreadCpuSeconds();
    ProcessFrame(*s, window, boxes);
    benchmark::DoNotOptimize(window.Bits());
    benchmark::ClobberMemory();
    frameSeconds += ThreadCpuSeconds() - start;
  }
  // The CPU time of one frame as a percentage of the 100 ms it may take.
  state.counters["share_of_100ms_pct"] =
      benchmark::Counter(frameSeconds / 0.1 * 100.0, benchmark::Counter::kAvgIterations);
}

void BM_ProcessFrame(benchmark::State& state) {
  RunFrames(state, CheckBoxStates{});
}
void BM_ProcessFrameWithoutSpectrum(benchmark::State& state) {
  RunFrames(state, CheckBoxStates{true, true, false, false});
}
void BM_ProcessFrameCopyingBitmaps(benchmark::State& state) {
  RunFrames(state, CheckBoxStates{}, Plots::Copied);
}
void BM_ProcessFrameClearingWholePlots(benchmark::State& state) {
  RunFrames(state, CheckBoxStates{}, Plots::ClearedWhole);
}

BENCHMARK(BM_ProcessFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessFrameWithoutSpectrum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessFrameCopyingBitmaps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessFrameClearingWholePlots)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vscope

BENCHMARK_MAIN();
