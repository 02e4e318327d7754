// What opening a compressed file costs against playing it: a one-minute 48 kHz stereo FLAC
// opened as the file device (as the window's start and START do; its length is learnt by
// playing, so the open must stay a tiny share of the play), and played through to its end in
// the capture format (what a render of its last frame reads).

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "capture/backends/file/AudioFileBackend.h"
#include "capture/backends/file/CaptureConversion.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr int kSeconds = 60;

// The recording, written once per run.
const std::string& Recording() {
  static const std::string path = [] {
    const fs::path file =
        fs::temp_directory_path() / ("vscope-file-open-" + std::to_string(getpid()) + ".flac");
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    std::vector<double> samples(2 * kRate);
    for (int second = 0; out != nullptr && second < kSeconds; ++second) {
      for (int i = 0; i < kRate; ++i) {
        const double t = second + static_cast<double>(i) / kRate;
        samples[2 * i] = 0.4 * std::sin(2 * std::numbers::pi * 1000 * t);
        samples[2 * i + 1] = 0.2 * std::sin(2 * std::numbers::pi * 440 * t);
      }
      sf_writef_double(out, samples.data(), kRate);
    }
    sf_close(out);
    return file.string();
  }();
  return path;
}

void OpenTheFile(benchmark::State& state) {
  std::string error;
  for (auto _ : state) {
    const auto backend = vscope::AudioFileBackend::Open(Recording(), {}, error);
    if (!backend) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(backend.get());
  }
}

void PlayToTheEnd(benchmark::State& state) {
  std::string why;
  std::vector<int16_t> buffer(2 * 4410);
  for (auto _ : state) {
    const auto audio = vscope::OpenConvertedAudio(Recording(), {}, why);
    if (!audio) {
      state.SkipWithError(why.c_str());
      return;
    }
    while (audio->Read(buffer.data(), 4410) == 4410) {
    }
  }
}

BENCHMARK(OpenTheFile)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayToTheEnd)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove(Recording(), ignored);
  return 0;
}
