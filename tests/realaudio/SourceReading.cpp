#include "realaudio/SourceReading.h"

#include <algorithm>
#include <cstdlib>

namespace vscope::testing {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

WAVEFORMATEX Stereo16(uint32_t rate) {
  return {WAVE_FORMAT_PCM, 2, rate, rate * 4, 4, 16, 0};
}

bool ReadFrames(FrameSource& source, size_t frames, std::vector<int16_t>& out) {
  out.assign(2 * frames, 0);
  size_t done = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (done < frames && Clock::now() < deadline) {
    const auto result = source.Read(out.data() + 2 * done, frames - done);
    if (result.failed) {
      return false;
    }
    done += result.frames;
  }
  return done == frames;
}

ChannelShape Shape(const std::vector<int16_t>& samples, int channel, uint32_t rate) {
  ChannelShape shape;
  int rising = 0;
  const size_t frames = samples.size() / 2;
  for (size_t i = 0; i < frames; ++i) {
    const int s = samples[2 * i + channel];
    shape.peak = std::max(shape.peak, std::abs(s));
    if (i > 0 && samples[2 * (i - 1) + channel] < 0 && s >= 0) {
      ++rising;
    }
  }
  shape.crossingHz = rising * static_cast<double>(rate) / static_cast<double>(frames);
  return shape;
}

FailureWatch ReadUntilFailure(FrameSource& source) {
  std::vector<int16_t> buffer(size_t{2} * 4410);
  FailureWatch watch;
  const auto start = Clock::now();
  while (!watch.failed && Clock::now() - start < std::chrono::seconds(10)) {
    const auto before = Clock::now();
    watch.failed = source.Read(buffer.data(), 4410).failed;
    watch.longestRead = std::max(watch.longestRead, Clock::now() - before);
  }
  return watch;
}

}  // namespace vscope::testing
