#pragma once

// Checks a WAV file's chunk structure before the sound file library reads the file, so that a
// broken header is refused with a message that says exactly what is wrong with it. Sizes
// written in the file are never trusted beyond what the file really holds. What the samples
// are (bits, channels, rate) is no fault here: the file is converted to the capture format.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vscope {

// How much of the start of a file the check looks at for the fmt and data chunk headers.
inline constexpr size_t kWavHeadBytes = size_t{64} * 1024;

struct WavLayout {
  uint32_t sampleRate = 0;
  uint16_t channels = 0;
  uint16_t blockAlign = 0;  // bytes of one frame
  uint64_t dataOffset = 0;  // byte offset of the first frame
  // Whole frames the file really holds, known for uncompressed samples only.
  std::optional<uint64_t> frames;
};

struct WavCheck {
  std::string problem;  // empty when the structure is sound, else what is wrong with it
  WavLayout layout;     // valid when problem is empty
};

// Whether the bytes begin like a RIFF WAVE file, the only files the check applies to.
bool LooksLikeWav(std::span<const uint8_t> head);

// `head` holds the first bytes of the file (up to kWavHeadBytes), `fileSize` its real size.
WavCheck CheckWavHeader(std::span<const uint8_t> head, uint64_t fileSize);

}  // namespace vscope
