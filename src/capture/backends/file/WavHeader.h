#pragma once

// Checks a WAV file's header before anything else reads the file, so that a file the scope
// cannot play is refused with a message that says exactly what is wrong with it. Sizes
// written in the file are never trusted beyond what the file really holds.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vscope {

// How much of the start of a file the check looks at for the fmt and data chunk headers.
inline constexpr size_t kWavHeadBytes = size_t{64} * 1024;

struct WavLayout {
  uint32_t sampleRate = 0;  // 22050 or 44100
  uint64_t dataOffset = 0;  // byte offset of the first frame
  uint64_t frames = 0;      // whole 4-byte frames the file really holds
};

struct WavCheck {
  std::string problem;  // empty when the file is playable, else what is wrong with it
  WavLayout layout;     // valid when problem is empty
};

// `head` holds the first bytes of the file (up to kWavHeadBytes), `fileSize` its real size.
// Accepts 16-bit PCM stereo at 22050 or 44100 Hz holding at least one 100 ms buffer.
WavCheck CheckWavHeader(std::span<const uint8_t> head, uint64_t fileSize);

}  // namespace vscope
