#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "capture/recording/RecordingService.h"

namespace vscope {

// Plays a checked 16-bit stereo WAV file as an input: every Read delivers all the frames
// asked for at once (no pacing), and the file starts again from its first frame after its
// last. Reading it in steps of n frames gives frames [k*n, (k+1)*n) at step k.
// `frames` is the length of the file's audio as checked; null when the file cannot be read.
std::unique_ptr<FrameSource> OpenWavFileSource(const std::string& path, uint64_t frames);

// The number of 16-bit stereo frames the sound file library reads from the file at `rate`,
// or no value, with the reason in `why`, when it cannot read the file that way.
std::optional<uint64_t> ReadableWavFrames(const std::string& path, uint32_t rate, std::string& why);

}  // namespace vscope
