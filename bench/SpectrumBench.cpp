// The spectrum of both channels against FFTW's single-precision complex transform of the same
// two inputs, measured side by side at both transform sizes and at every vector width this
// processor runs (`--widths=sse2,avx2,avx512` picks some). Prints the ratios of the times.
// A ratio comes from its own benchmark that alternates the two, a few calls of each in turn,
// and takes the median of the ratios of neighbouring turns: a shared machine's other work then
// slows both sides of a ratio alike. Every benchmark runs once in each of 25 rounds
// (`--rounds=N`), in a new order each round, and the figures are medians over the rounds.

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// FFTW's transforms of the two channels' windows, planned once per size (FFTW keeps what it
// learnt while planning, so later plans of the same size come at once).
class FftwTwoChannels {
 public:
  explicit FftwTwoChannels(int32_t n)
      : in1_(AllocateComplex(n)),
        in2_(AllocateComplex(n)),
        out1_(AllocateComplex(n)),
        out2_(AllocateComplex(n)),
        plan_(fftwf_plan_dft_1d(n, in1_.get(), out1_.get(), FFTW_FORWARD, FFTW_MEASURE)) {
    // Planning with measurement overwrites the arrays, so the inputs are filled afterwards.
    auto s = NoisyWindows(n);
    for (int32_t p = 0; p < n; ++p) {
      in1_[p][0] = s->Ch1Samples[p + 1];
      in1_[p][1] = 0.0f;
      in2_[p][0] = s->Ch2Samples[p + 1];
      in2_[p][1] = 0.0f;
    }
  }

  void Run() {
    fftwf_execute_dft(plan_.get(), in1_.get(), out1_.get());
    fftwf_execute_dft(plan_.get(), in2_.get(), out2_.get());
    benchmark::DoNotOptimize(out1_.get());
    benchmark::DoNotOptimize(out2_.get());
    benchmark::ClobberMemory();
  }

 private:
  FftwBuffer in1_, in2_, out1_, out2_;
  FftwPlan plan_;
};

void BM_Fftw(benchmark::State& state, int32_t n) {
  FftwTwoChannels fftw(n);
  for (auto _ : state) {
    fftw.Run();
  }
}

// Wall-clock seconds of `calls` calls of `f`, after one more untimed call that brings its
// tables and arrays back into the caches the other side of a turn used.
template <typename F>
double Seconds(int calls, F&& f) {
  f();
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < calls; ++k) {
    f();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The machine's load average over the last minute, or -1 where it is not known.
double LoadAverage() {
  double load = -1.0;
  return getloadavg(&load, 1) == 1 ? load : -1.0;
}

double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// Each iteration times a few calls of ours and a few of FFTW's right after each other, in
// turns, ours first and then FFTW first. A turn that other work interrupted gives one odd ratio
// among hundreds, which the median passes over; a slower spell of the machine slows both sides of a
// turn alike.
void BM_Ratio(benchmark::State& state, int32_t n, FftWidth width) {
  constexpr int Calls = 4;
  auto s = NoisyWindows(n);
  FftwTwoChannels fftw(n);
  const auto ours = [&] {
    ComputeSpectrum(*s, width);
    benchmark::DoNotOptimize(s->Mag1.data());
    benchmark::DoNotOptimize(s->Mag2.data());
    benchmark::ClobberMemory();
  };
  std::vector<double> ratios;
  bool oursFirst = true;
  for (auto _ : state) {
    double a = 0.0;
    double b = 0.0;
    if (oursFirst) {
      a = Seconds(Calls, ours);
      b = Seconds(Calls, [&] { fftw.Run(); });
    } else {
      b = Seconds(Calls, [&] { fftw.Run(); });
      a = Seconds(Calls, ours);
    }
    oursFirst = !oursFirst;
    ratios.push_back(a / b);
  }
  state.counters["ratio"] = MedianOf(ratios);
}

std::string Name(const std::string& family, int32_t n) {
  return family + "/" + std::to_string(n);
}

std::string Name(FftWidth width, int32_t n) {
  return OurName + "/" + FftWidthName(width) + "/" + std::to_string(n);
}

std::string RatioName(FftWidth width, int32_t n) {
  return "Ratio/" + std::string(FftWidthName(width)) + "/" + std::to_string(n);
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
      registrations.emplace_back([n, width] {
        benchmark::RegisterBenchmark(RatioName(width, n).c_str(), BM_Ratio, n, width);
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
  const double loadBefore = LoadAverage();
  RunRounds(rounds, registrations, reporter);
  const double loadAfter = LoadAverage();
  benchmark::Shutdown();
  fftwf_cleanup();

  std::printf(
      "\nBoth channels, median CPU time per call, and the median ratio to FFTW's time in turns"
      " beside it:\n");
  std::printf("%-7s %-7s %12s %12s %8s   %s\n", "points", "width", "ours (us)", "FFTW (us)",
              "ratio", "middle half of the rounds' ratios");
  for (int32_t n : Sizes) {
    const double fftw = reporter.Median(Name(FftwName, n));
    for (FftWidth width : widths) {
      const double ours = reporter.Median(Name(width, n));
      std::vector<double> ratios = reporter.CounterValues(RatioName(width, n), "ratio");
      if (ratios.empty()) {
        continue;
      }
      std::sort(ratios.begin(), ratios.end());
      const size_t last = ratios.size() - 1;
      std::printf("%-7d %-7s %12.2f %12.2f %8.2f   %.2f to %.2f\n", n, FftWidthName(width),
                  ours * 1e-3, fftw * 1e-3, MedianOf(ratios), ratios[last / 4],
                  ratios[last - last / 4]);
    }
  }
  // Other work on the machine has been seen to slow FFTW's transforms more than ours, so that
  // a ratio measured on a busy machine comes out lower than on a quiet one, turns or not; the
  // load says which kind of run this was.
  std::printf("Load average (1 min) %.2f at the start, %.2f at the end.\n", loadBefore, loadAfter);
  return 0;
}
