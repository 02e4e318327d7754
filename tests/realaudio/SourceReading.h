#pragma once

// Reading a backend's frame source directly, as the recording layer's filling thread does, and
// what the samples show.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/recording/RecordingService.h"

namespace vscope::testing {

WAVEFORMATEX Stereo16(uint32_t rate);

// Reads until `frames` frames have arrived or the source fails; false if it did not get them
// within ten seconds.
bool ReadFrames(FrameSource& source, size_t frames, std::vector<int16_t>& out);

struct ChannelShape {
  int peak = 0;           // largest magnitude
  double crossingHz = 0;  // rising zero crossings per second
};
ChannelShape Shape(const std::vector<int16_t>& samples, int channel, uint32_t rate);

// What every backend refuses to open: a device number past its list, and any format but
// 16-bit stereo PCM at a real rate.
void ExpectFormatAndNumberRefusals(AudioBackend& backend);

struct FailureWatch {
  bool failed = false;
  std::chrono::steady_clock::duration longestRead{};
};
// Reads 100 ms at a time until the source reports failure or ten seconds pass.
FailureWatch ReadUntilFailure(FrameSource& source);

}  // namespace vscope::testing
