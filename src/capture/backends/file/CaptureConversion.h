#pragma once

// Any audio file the sound file library reads, made into the capture format: 16-bit stereo at
// 44100 Hz, or at 22050 Hz when asked. The rate is changed by libsoxr at its high-quality
// setting; a mono file feeds both channels, a file of more channels gives its first two or the
// chosen two; samples are rounded to the nearest 16-bit value and clipped at its limits, with
// no dither, so that the same file always gives the same capture. A file already 16-bit
// stereo at the capture rate is read as it is, sample for sample.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "capture/backends/file/SoundFile.h"

namespace vscope {

inline constexpr uint32_t kDefaultCaptureRate = 44100;

struct ConversionChoice {
  // 22050 or 44100; 0: the file's own rate when it is one of those, else 44100.
  uint32_t rate = 0;
  // The file's channels (from 1) for channels 1 and 2; none: its first two, or its only one
  // twice.
  std::optional<std::array<uint32_t, 2>> channels;
};

struct ConversionPlan {
  uint32_t inRate = 0;
  uint32_t outRate = 0;
  uint32_t inChannels = 0;
  std::array<uint32_t, 2> picked{};  // the file's channels for channels 1 and 2, from 0
  // Known here only where the file's header gives the length (see SoundFile::frames);
  // otherwise the audio's end is found by reading it. The capture's own length, with the
  // silence after a short sound, is ConvertedAudio::Frames().
  std::optional<uint64_t> inFrames;
  std::optional<uint64_t> audioFrames;  // the file's duration at the capture rate
  uint64_t bufferFrames = 0;            // one 100 ms buffer at the capture rate
  bool passThrough = false;             // read as it is
};

// What the file becomes under the choice, or nothing with the reason in `why`.
std::optional<ConversionPlan> PlanConversion(const SoundFile& file, const ConversionChoice& choice,
                                             std::string& why);

// The file's audio in the capture format, read from its start in steps of any size.
class ConvertedAudio {
 public:
  virtual ~ConvertedAudio() = default;
  // Writes up to `frames` interleaved frames to `dst`; fewer only at the end of the audio,
  // which is where the file stops decoding (it may have shrunk, or been cut short), or when
  // it can no longer be read, which Failed() then tells.
  virtual size_t Read(int16_t* dst, size_t frames) = 0;
  // Back to the first frame; false when the file cannot be read from there again.
  virtual bool Rewind() = 0;
  virtual bool Failed() const = 0;
  virtual const ConversionPlan& Plan() const = 0;
  // The capture's length: the plan's where the header gives it, else known once reading has
  // come to the end of the audio; the length of the latest pass through it.
  virtual std::optional<uint64_t> Frames() const = 0;
};

// Opens the file and converts it as chosen, refusing it, with the reason in plain words in
// `why` (without the path), unless it holds some audio.
std::unique_ptr<ConvertedAudio> OpenConvertedAudio(const std::string& path,
                                                   const ConversionChoice& choice,
                                                   std::string& why);

}  // namespace vscope
