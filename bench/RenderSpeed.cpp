// The renderer on a real recording: every frame of a one-minute 48 kHz stereo FLAC at the
// default window size, run on one core (the process is pinned to the first core it may use, and
// the renderer started from it inherits that). Reported: the wall time, the renderer's CPU time,
// and the share of the recording's duration the render takes (the aim: at most 0.10).
// scripts/render-speed builds the renderer and runs this beside it.

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr int kSeconds = 60;

// A 1 kHz tone with a slow sweep on channel 1 and a chord on channel 2, so that every frame
// has traces and spectra to draw.
bool WriteRecording(const fs::path& path) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) {
    return false;
  }
  std::vector<double> samples(2 * kRate);
  double phase = 0;
  for (int second = 0; second < kSeconds; ++second) {
    for (int i = 0; i < kRate; ++i) {
      const double t = second + static_cast<double>(i) / kRate;
      phase += 2 * std::numbers::pi * (200 + 60 * t) / kRate;
      samples[2 * i] = 0.4 * std::sin(phase);
      samples[2 * i + 1] = 0.2 * std::sin(2 * std::numbers::pi * 440 * t) +
                           0.15 * std::sin(2 * std::numbers::pi * 660 * t);
    }
    sf_writef_double(file, samples.data(), kRate);
  }
  return sf_close(file) == 0;
}

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

void RenderEveryFrameOfAMinute(benchmark::State& state) {
  const fs::path tool =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "vantor-scope-render";
  const fs::path work =
      fs::temp_directory_path() / ("vscope-render-speed-" + std::to_string(getpid()));
  fs::create_directories(work / "frames");
  if (!WriteRecording(work / "take.flac")) {
    state.SkipWithError("cannot write the recording");
    return;
  }
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  sched_getaffinity(0, sizeof cpus, &cpus);
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &cpus)) {
    ++first;
  }
  CPU_ZERO(&cpus);
  CPU_SET(first, &cpus);
  sched_setaffinity(0, sizeof cpus, &cpus);

  for (auto _ : state) {
    std::vector<std::string> args = {tool.string(), "--frames", "all",
                                     (work / "take.flac").string(),
                                     (work / "frames" / "f-%05d.png").string()};
    std::vector<char*> argv;
    for (std::string& arg : args) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the renderer failed");
      break;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    state.SetIterationTime(wall);
    state.counters["frames"] = 600;
    state.counters["cpu_s"] = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    state.counters["share_of_duration"] = wall / kSeconds;
  }
  fs::remove_all(work);
}

}  // namespace

BENCHMARK(RenderEveryFrameOfAMinute)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
