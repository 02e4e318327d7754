/*
 * Helpers that read a frame source directly and measure what it gives. Frames are interleaved
 * 16-bit stereo, left then right, so a frame offset is doubled to index samples.
 */
#include "realaudio/SourceReading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace vscope::testing {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

WAVEFORMATEX Stereo16(uint32_t rate) {
  // Fields in order: PCM, 2 channels, rate, rate*4 bytes a second (176400 at 44100), 4-byte
  // blocks, 16 bits, no extra bytes.
  return {WAVE_FORMAT_PCM, 2, rate, rate * 4, 4, 16, 0};
}

bool ReadFrames(FrameSource& source, size_t frames, std::vector<int16_t>& out) {
  out.assign(2 * frames, 0);
  size_t done = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // The deadline is checked only between reads, so one blocking read can run past it; a read of
  // zero frames just loops.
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
  // E.g. 44100 frames of a 1000 Hz tone at 44100 Hz give about 1000 rising crossings, so 1000 *
  // 44100 / 44100 = 1000 Hz.
  shape.crossingHz = rising * static_cast<double>(rate) / static_cast<double>(frames);
  return shape;
}

void ExpectFormatAndNumberRefusals(AudioBackend& backend) {
  // count is one past the last valid device number.
  const auto count = static_cast<uint32_t>(backend.ListDevices().size());
  WAVEFORMATEX mono = Stereo16(44100);
  mono.nChannels = 1;
  // Block alignment follows the changed field, so each format differs from a valid one in a single
  // respect.
  mono.nBlockAlign = 2;
  WAVEFORMATEX eightBit = Stereo16(44100);
  eightBit.wBitsPerSample = 8;
  eightBit.nBlockAlign = 2;
  std::unique_ptr<FrameSource> source;
  EXPECT_EQ(backend.OpenSource(count, Stereo16(44100), source), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(backend.OpenSource(0, mono, source), WAVERR_BADFORMAT);
  EXPECT_EQ(backend.OpenSource(0, eightBit, source), WAVERR_BADFORMAT);
  EXPECT_EQ(backend.OpenSource(0, Stereo16(0), source), WAVERR_BADFORMAT);
  EXPECT_EQ(source, nullptr);
}

FailureWatch ReadUntilFailure(FrameSource& source) {
  // 4410 frames is 100 ms at 44100 Hz.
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
