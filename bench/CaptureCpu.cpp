// The CPU a capture costs: the capture engine recording 44100 Hz from the default ALSA input
// for ten seconds, measured as the process's CPU time over the wall time, in per cent of one
// core. Everything the capture runs counts: the engine's passes, the device thread and the
// sound server client inside ALSA. The share covers the running capture; opening and closing
// the device (connecting to a sound server) is a one-time cost, reported on its own in ms.
// scripts/capture-cpu runs it against a private test server.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>

#include "capture/AudioSelection.h"
#include "capture/engine/CaptureEngine.h"
#include "capture/engine/DeviceSelection.h"
#include "state/ScopeState.h"

namespace vscope {
namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void CaptureEngineAlsa44100(benchmark::State& state) {
  std::string error;
  const auto service = CreateRecordingService("alsa", error);
  if (!service) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto s = std::make_unique<ScopeState>();
  if (const StartDevice start = SelectStartDevice(*s, *service); start.message) {
    state.SkipWithError(start.message->c_str());
    return;
  }
  if (s->SampleRate != 44100) {
    state.SkipWithError("the default input does not record 44100 Hz");
    return;
  }
  s->TimeBaseMs = 5.0f;
  CaptureEngine engine(*s, *service);
  for (auto _ : state) {
    const double cpuAtOpen = ProcessCpuSeconds();
    if (engine.Start() != CaptureEngine::StartResult::Started) {
      state.SkipWithError("the default input could not be opened");
      return;
    }
    const double cpuBefore = ProcessCpuSeconds();
    const auto wallBefore = Clock::now();
    const uint64_t shownBefore = engine.FramesShown();
    while (Clock::now() - wallBefore < std::chrono::seconds(10)) {
      engine.Pass();
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const uint64_t shown = engine.FramesShown() - shownBefore;
    s->Recording = false;
    engine.Stop();
    const double openAndClose = ProcessCpuSeconds() - cpuAtOpen - cpu;
    state.SetIterationTime(wall);
    state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
    state.counters["open_close_cpu_ms"] = 1000.0 * openAndClose;
    state.counters["frames_per_second"] = static_cast<double>(shown) / wall;
  }
}
BENCHMARK(CaptureEngineAlsa44100)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vscope

BENCHMARK_MAIN();
