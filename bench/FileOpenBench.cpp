// What counting a compressed file's length costs: a one-minute 48 kHz stereo FLAC opened as the
// file device (decoded to its end once to count it), opened again while unchanged (as START and
// a render's replay do, taking the count), and played through to its end in the capture format
// (what a render of its last frame reads anyway). The first against the last is the share the
// count adds to a render.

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

void OpenCountingTheLength(benchmark::State& state) {
  std::string error;
  for (auto _ : state) {
    const auto backend = vscope::AudioFileBackend::Open(Recording(), {}, error);
    if (!backend) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(backend->Frames());
  }
}

void OpenTakingTheCountedLength(benchmark::State& state) {
  std::string why;
  vscope::KnownLength known;
  const auto counted = vscope::OpenConvertedAudio(Recording(), {}, why, nullptr, &known.file);
  if (!counted) {
    state.SkipWithError(why.c_str());
    return;
  }
  known.frames = counted->Plan().inFrames;
  for (auto _ : state) {
    const auto audio = vscope::OpenConvertedAudio(Recording(), {}, why, &known);
    benchmark::DoNotOptimize(audio.get());
  }
}

void PlayToTheEnd(benchmark::State& state) {
  std::string why;
  vscope::KnownLength known;
  const auto counted = vscope::OpenConvertedAudio(Recording(), {}, why, nullptr, &known.file);
  if (!counted) {
    state.SkipWithError(why.c_str());
    return;
  }
  known.frames = counted->Plan().inFrames;
  std::vector<int16_t> buffer(2 * 4410);
  for (auto _ : state) {
    const auto audio = vscope::OpenConvertedAudio(Recording(), {}, why, &known);
    while (audio->Read(buffer.data(), 4410) == 4410) {
    }
  }
}

BENCHMARK(OpenCountingTheLength)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenTakingTheCountedLength)->Unit(benchmark::kMillisecond);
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
