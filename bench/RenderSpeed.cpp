// The renderer on a real recording: every frame of a one-minute 48 kHz stereo FLAC at the
// default window size, once on one core (the renderer inherits this process's affinity, pinned
// to the first core it may use) and once on every core this process may use, side by side in
// one run. Reported for each: the wall time, the renderer's CPU time and the share of the
// recording's duration the render takes (the aim with every core: at most 0.03), and the
// ratio of the two wall times. Then frames spread over the recording, rendered alone, must
// show the very pixels of the every-core render's pictures.
// scripts/render-speed builds the renderer and runs this beside it.

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QString>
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

double ChildrenCpu() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Runs the tool to its end; its wall time in seconds, or a negative number when it failed.
double Run(const fs::path& tool, std::vector<std::string> args) {
  args.insert(args.begin(), tool.string());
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
    return -1;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

cpu_set_t FirstCpuOnly(const cpu_set_t& all) {
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &all)) {
    ++first;
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  return one;
}

void RenderEveryFrameOfAMinute(benchmark::State& state) {
  const fs::path tool =
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "vantor-scope-render";
  const fs::path work =
      fs::temp_directory_path() / ("vscope-render-speed-" + std::to_string(getpid()));
  fs::create_directories(work / "one");
  fs::create_directories(work / "every");
  const std::string take = (work / "take.flac").string();
  if (!WriteRecording(take)) {
    state.SkipWithError("cannot write the recording");
    return;
  }
  cpu_set_t all;
  CPU_ZERO(&all);
  sched_getaffinity(0, sizeof all, &all);
  const cpu_set_t one = FirstCpuOnly(all);

  for (auto _ : state) {
    sched_setaffinity(0, sizeof one, &one);
    double cpu = ChildrenCpu();
    const double oneWall =
        Run(tool, {"--frames", "all", take, (work / "one" / "f-%05d.png").string()});
    const double oneCpu = ChildrenCpu() - cpu;
    sched_setaffinity(0, sizeof all, &all);
    cpu = ChildrenCpu();
    const double everyWall =
        Run(tool, {"--frames", "all", take, (work / "every" / "f-%05d.png").string()});
    const double everyCpu = ChildrenCpu() - cpu;
    // The same with every frame's measurements written beside its picture.
    const double measuredWall =
        Run(tool, {"--frames", "all", "--measure", (work / "measure.csv").string(), take,
                   (work / "every" / "f-%05d.png").string()});
    if (oneWall < 0 || everyWall < 0 || measuredWall < 0) {
      state.SkipWithError("the renderer failed");
      break;
    }
    state.SetIterationTime(everyWall);
    state.counters["frames"] = 600;
    state.counters["cores"] = CPU_COUNT(&all);
    state.counters["one_core_s"] = oneWall;
    state.counters["one_core_cpu_s"] = oneCpu;
    state.counters["every_core_s"] = everyWall;
    state.counters["every_core_cpu_s"] = everyCpu;
    state.counters["share_one_core"] = oneWall / kSeconds;
    state.counters["share_every_core"] = everyWall / kSeconds;
    state.counters["one_over_every"] = oneWall / everyWall;
    state.counters["every_core_measured_s"] = measuredWall;
    state.counters["share_every_core_measured"] = measuredWall / kSeconds;
    state.counters["measured_over_every"] = measuredWall / everyWall;
  }

  // The pixels of frames from the start, the middle and the end against renders of each alone.
  int mismatches = 0;
  for (const int frame : {0, 1, 2, 137, 299, 300, 451, 598, 599}) {
    char name[32];
    std::snprintf(name, sizeof name, "f-%05d.png", frame);
    const fs::path alone = work / "alone.png";
    const bool rendered = Run(tool, {"--frame", std::to_string(frame), take, alone.string()}) >= 0;
    const QImage every(QString::fromStdString((work / "every" / name).string()));
    const QImage single(QString::fromStdString(alone.string()));
    if (!rendered || every.isNull() ||
        every.convertToFormat(QImage::Format_RGB32) !=
            single.convertToFormat(QImage::Format_RGB32)) {
      ++mismatches;
    }
  }
  state.counters["pixel_mismatches"] = mismatches;
  if (mismatches != 0) {
    state.SkipWithError("frames of the every-core render differ from renders of each alone");
  }
  fs::remove_all(work);
}

}  // namespace

BENCHMARK(RenderEveryFrameOfAMinute)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
