// The spectrum of both channels against FFTW's single-precision complex transform of the same
// two inputs, measured side by side at both transform sizes and at every vector width this
// processor runs (`--widths=sse2,avx2,avx512` picks some). Prints the ratios of the times.
// Every benchmark runs once in each of 25 rounds (`--rounds=N`), in a new order each round,
// and a ratio is the median over the rounds of the ratio within one round, so that one run
// gives a ratio that a shared machine's other work barely moves.

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchWidths.h"
#include "MedianReporter.h"
#include "Rounds.h"
#include "analysis/SpectrumWidth.h"
#include "state/ScopeState.h"

namespace vscope {
namespace {

constexpr int32_t Sizes[] = {2048, 4096};
const std::string OurName = "ComputeSpectrum";
const std::string FftwName = "FftwComplexTwoChannels";

uint32_t RateFor(int32_t n) {
  return n == 2048 ? 22050u : 44100u;
}

// Deterministic full-scale noise, a different sequence per channel.
std::unique_ptr<ScopeState> NoisyWindows(int32_t n) {
  auto s = std::make_unique<ScopeState>();
  s->SampleRate = RateFor(n);
  uint32_t x = 0x12345678u;
  for (int32_t p = 0; p < WindowLength; ++p) {
    x = x * 1664525u + 1013904223u;
    s->Ch1Samples[p] = static_cast<int16_t>(x >> 16);
    x = x * 1664525u + 1013904223u;
    s->Ch2Samples[p] = static_cast<int16_t>(x >> 16);
  }
  return s;
}

void BM_ComputeSpectrum(benchmark::State& state, int32_t n, FftWidth width) {
  auto s = NoisyWindows(n);
  for (auto _ : state) {
    ComputeSpectrum(*s, width);
    benchmark::DoNotOptimize(s->Mag1.data());
    benchmark::DoNotOptimize(s->Mag2.data());
    benchmark::ClobberMemory();
  }
}

struct FftwFree {
  void operator()(fftwf_complex* p) const { fftwf_free(p); }
};
struct FftwPlanDestroy {
  void operator()(fftwf_plan_s* p) const { fftwf_destroy_plan(p); }
};
using FftwBuffer = std::unique_ptr<fftwf_complex[], FftwFree>;
using FftwPlan = std::unique_ptr<fftwf_plan_s, FftwPlanDestroy>;

FftwBuffer AllocateComplex(int32_t n) {
  return FftwBuffer(fftwf_alloc_complex(static_cast<size_t>(n)));
}

void BM_Fftw(benchmark::State& state, int32_t n) {
  FftwBuffer in1 = AllocateComplex(n);
  FftwBuffer in2 = AllocateComplex(n);
  FftwBuffer out1 = AllocateComplex(n);
  FftwBuffer out2 = AllocateComplex(n);
  // Planning with measurement overwrites the arrays, so the inputs are filled afterwards.
  FftwPlan plan(fftwf_plan_dft_1d(n, in1.get(), out1.get(), FFTW_FORWARD, FFTW_MEASURE));
  auto s = NoisyWindows(n);
  for (int32_t p = 0; p < n; ++p) {
    in1[p][0] = s->Ch1Samples[p + 1];
    in1[p][1] = 0.0f;
    in2[p][0] = s->Ch2Samples[p + 1];
    in2[p][1] = 0.0f;
  }
  for (auto _ : state) {
    fftwf_execute_dft(plan.get(), in1.get(), out1.get());
    fftwf_execute_dft(plan.get(), in2.get(), out2.get());
    benchmark::DoNotOptimize(out1.get());
    benchmark::DoNotOptimize(out2.get());
    benchmark::ClobberMemory();
  }
}

std::string Name(const std::string& family, int32_t n) {
  return family + "/" + std::to_string(n);
}

std::string Name(FftWidth width, int32_t n) {
  return OurName + "/" + FftWidthName(width) + "/" + std::to_string(n);
}

}  // namespace
}  // namespace vscope

int main(int argc, char** argv) {
  using namespace vscope;
  DefaultArguments arguments(argc, argv, RoundDefaults);
  benchmark::Initialize(&arguments.argc(), arguments.argv());
  std::vector<FftWidth> widths;
  int rounds = 25;
  if (!TakeWidthsArgument(arguments.argc(), arguments.argv(), widths) ||
      !TakeRoundsArgument(arguments.argc(), arguments.argv(), rounds) ||
      benchmark::ReportUnrecognizedArguments(arguments.argc(), arguments.argv())) {
    return 1;
  }
  std::vector<std::function<void()>> registrations;
  for (int32_t n : Sizes) {
    for (FftWidth width : widths) {
      registrations.emplace_back([n, width] {
        benchmark::RegisterBenchmark(Name(width, n).c_str(), BM_ComputeSpectrum, n, width);
      });
    }
    registrations.emplace_back(
        [n] { benchmark::RegisterBenchmark(Name(FftwName, n).c_str(), BM_Fftw, n); });
  }
  // Colours only on a terminal, so that a saved log stays readable. The single runs of the
  // rounds go into the figures below, not into the table.
  MedianReporter reporter(isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_Defaults
                                                     : benchmark::ConsoleReporter::OO_Tabular,
                          false);
  std::printf("%d rounds ...\n", rounds);
  std::fflush(stdout);
  RunRounds(rounds, registrations, reporter);
  benchmark::Shutdown();
  fftwf_cleanup();

  std::printf(
      "\nBoth channels, median CPU time per call, and the median of its ratios to FFTW's"
      " in the same round:\n");
  std::printf("%-7s %-7s %12s %12s %8s   %s\n", "points", "width", "ours (us)", "FFTW (us)",
              "ratio", "middle half of the rounds' ratios");
  for (int32_t n : Sizes) {
    const double fftw = reporter.Median(Name(FftwName, n));
    for (FftWidth width : widths) {
      const double ours = reporter.Median(Name(width, n));
      const double ratio = reporter.MedianRatio(Name(width, n), Name(FftwName, n));
      const auto [low, high] = reporter.RatioQuartiles(Name(width, n), Name(FftwName, n));
      if (ratio > 0.0) {
        std::printf("%-7d %-7s %12.2f %12.2f %8.2f   %.2f to %.2f\n", n, FftWidthName(width),
                    ours * 1e-3, fftw * 1e-3, ratio, low, high);
      }
    }
  }
  return 0;
}
