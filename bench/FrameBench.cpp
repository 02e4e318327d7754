// One displayed frame at the start window's size (694 x 508), 44100 Hz, both channels in both
// plots: trigger, both spectra, both plot bitmaps and the blit. A frame may take at most the
// 100 ms of audio it shows; the counter share_of_100ms_pct is the frame's share of that
// (the aim is 1 % or less). The frame without its spectrum runs beside it for comparison, and
// so does the frame with plot bitmaps of their own, copied onto the window as before the plots
// were drawn in place, and the frame that clears both plots whole, as before frames put back
// only what the last traces covered. These tones are loud, so their traces cover most of each
// plot; a quieter input leaves more of the plots alone. The frame runs at every vector width of
// the transform this processor has (`--widths=sse2,avx2,avx512` picks some), the others at the
// width the program would choose, and so does the frame for screens at 150 % and 200 % beside
// the one at 100 %. Every benchmark runs once in each of 15 rounds (`--rounds=N`), in a new
// order each round, and the figures are medians over the rounds, so that a spell of other work
// on a shared machine moves them little. Beside them runs the measurement of one buffer and of
// two (the slowest time base), both channels, as the Measurements window takes it after each
// frame; the aim is a tenth of the 100 ms or well under.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchWidths.h"
#include "MedianReporter.h"
#include "Rounds.h"
#include "analysis/FftWidth.h"
#include "analysis/measure/Measurements.h"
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

void RunFrames(benchmark::State& state, const CheckBoxStates& boxes, Plots plots = Plots::InPlace,
               double scale = 1.0) {
  const auto frames = MakeFrames();
  auto s = std::make_unique<ScopeState>();
  s->SampleRate = 44100;
  s->SyncCh1 = true;
  SetScaleDefaults(*s);
  Surface window;
  window.SetScale(scale);
  window.Resize(694, 508);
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

void BM_ProcessFrame(benchmark::State& state, FftWidth width) {
  const FftWidth before = ChosenFftWidth();
  ChooseFftWidth(width);
  RunFrames(state, CheckBoxStates{});
  ChooseFftWidth(before);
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

// The frame for a screen at `percent`: the same picture with that many more device pixels.
void BM_ProcessFrameAtScale(benchmark::State& state, int percent) {
  RunFrames(state, CheckBoxStates{}, Plots::InPlace, percent / 100.0);
}

// Both channels' measurements of the buffer a frame shows, as the Measurements window takes
// them after each frame: one 100 ms buffer (time bases below 10 ms per division) or two.
void BM_MeasureBuffer(benchmark::State& state, float timeBaseMs) {
  const auto frames = MakeFrames();
  auto s = std::make_unique<ScopeState>();
  s->SampleRate = 44100;
  s->TimeBaseMs = timeBaseMs;
  int32_t next = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    s->Ch1Samples = frames->ch1[static_cast<size_t>(next)];
    s->Ch2Samples = frames->ch2[static_cast<size_t>(next)];
    next = (next + 1) % FrameCount;
    state.ResumeTiming();
    const double start = ThreadCpuSeconds();
    const Measurements m = MeasureWindows(*s);
    benchmark::DoNotOptimize(m.channel[0].thdDb);
    seconds += ThreadCpuSeconds() - start;
  }
  state.counters["share_of_100ms_pct"] =
      benchmark::Counter(seconds / 0.1 * 100.0, benchmark::Counter::kAvgIterations);
}

const std::string FrameName = "BM_ProcessFrame";
const std::string WithoutSpectrumName = "BM_ProcessFrameWithoutSpectrum";

std::string Name(FftWidth width) {
  return FrameName + "/" + FftWidthName(width);
}

}  // namespace
}  // namespace vscope

int main(int argc, char** argv) {
  using namespace vscope;
  DefaultArguments arguments(argc, argv, RoundDefaults);
  benchmark::Initialize(&arguments.argc(), arguments.argv());
  std::vector<FftWidth> widths;
  int rounds = 15;
  if (!TakeWidthsArgument(arguments.argc(), arguments.argv(), widths) ||
      !TakeRoundsArgument(arguments.argc(), arguments.argv(), rounds) ||
      benchmark::ReportUnrecognizedArguments(arguments.argc(), arguments.argv())) {
    return 1;
  }
  std::vector<std::function<void()>> registrations;
  for (FftWidth width : widths) {
    registrations.emplace_back([width] {
      benchmark::RegisterBenchmark(Name(width).c_str(), BM_ProcessFrame, width)
          ->Unit(benchmark::kMicrosecond);
    });
  }
  registrations.emplace_back([] {
    benchmark::RegisterBenchmark(WithoutSpectrumName.c_str(), BM_ProcessFrameWithoutSpectrum)
        ->Unit(benchmark::kMicrosecond);
  });
  registrations.emplace_back([] {
    benchmark::RegisterBenchmark("BM_ProcessFrameCopyingBitmaps", BM_ProcessFrameCopyingBitmaps)
        ->Unit(benchmark::kMicrosecond);
  });
  registrations.emplace_back([] {
    benchmark::RegisterBenchmark("BM_ProcessFrameClearingWholePlots",
                                 BM_ProcessFrameClearingWholePlots)
        ->Unit(benchmark::kMicrosecond);
  });
  for (const int buffers : {1, 2}) {
    registrations.emplace_back([buffers] {
      benchmark::RegisterBenchmark(("BM_MeasureBuffer/" + std::to_string(buffers)).c_str(),
                                   BM_MeasureBuffer, buffers == 1 ? 5.0f : 10.0f)
          ->Unit(benchmark::kMicrosecond);
    });
  }
  for (const int percent : {100, 150, 200}) {
    registrations.emplace_back([percent] {
      benchmark::RegisterBenchmark(("BM_ProcessFrameAtScale/" + std::to_string(percent)).c_str(),
                                   BM_ProcessFrameAtScale, percent)
          ->Unit(benchmark::kMicrosecond);
    });
  }
  // Every round's runs go into the medians below; the table shows none of them.
  MedianReporter reporter(isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_Defaults
                                                     : benchmark::ConsoleReporter::OO_Tabular,
                          false);
  std::printf("%d rounds ...\n", rounds);
  std::fflush(stdout);
  RunRounds(rounds, registrations, reporter);
  benchmark::Shutdown();

  const double without = reporter.Median(WithoutSpectrumName);
  std::printf("\nOne frame, median CPU time:\n");
  for (FftWidth width : widths) {
    const double frame = reporter.Median(Name(width));
    if (frame > 0.0) {
      std::printf("%-8s %8.1f us, of which the spectrum and its plot %6.1f us\n",
                  FftWidthName(width), frame, frame - without);
    }
  }
  if (without > 0.0) {
    std::printf("%-8s %8.1f us\n", "without spectrum", without);
  }
  const char* const others[][2] = {{"BM_ProcessFrameCopyingBitmaps", "with bitmaps copied"},
                                   {"BM_ProcessFrameClearingWholePlots", "clearing whole plots"}};
  for (const auto& [name, label] : others) {
    const double frame = reporter.Median(name);
    if (frame > 0.0) {
      std::printf("%-8s %8.1f us\n", label, frame);
    }
  }
  for (const char* buffers : {"1", "2"}) {
    const double measure = reporter.Median(std::string("BM_MeasureBuffer/") + buffers);
    if (measure > 0.0) {
      std::printf("measuring %s buffer(s) of both channels %8.1f us, %.1f %% of the 100 ms\n",
                  buffers, measure, measure / 1000.0);
    }
  }
  const double at100 = reporter.Median("BM_ProcessFrameAtScale/100");
  for (const char* percent : {"150", "200"}) {
    const double scaled = reporter.Median(std::string("BM_ProcessFrameAtScale/") + percent);
    if (at100 > 0.0 && scaled > 0.0) {
      std::printf("at %s %% %8.1f us, %.2f x the frame at 100 %%\n", percent, scaled,
                  scaled / at100);
    }
  }
  return 0;
}
