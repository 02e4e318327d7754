#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "capture/backends/file/CaptureConversion.h"
#include "capture/recording/RecordingService.h"

namespace vscope {

// An audio file offered as the one recording device, converted to the capture format at the
// rate chosen when it was opened. Its sources deliver the audio from its start without pacing
// and loop at its end; a live run paces them in real time, a stepped run takes exactly one
// buffer per step. Each START reads the file afresh, so a file replaced by another recording,
// at whatever rate, still plays at the right speed.
class AudioFileBackend final : public AudioBackend {
 public:
  // Checks the file and refuses it, with `error` naming the file and what is wrong, unless
  // it can be read and converted and holds some audio. A file shorter than one 100 ms buffer
  // becomes one buffer, the rest of it silence.
  static std::unique_ptr<AudioFileBackend> Open(const std::string& path,
                                                const ConversionChoice& choice, std::string& error);

  uint32_t SampleRate() const { return choice_.rate; }
  // The length of the converted audio when the file was opened: what decoding the file
  // really gives, whatever its header claims, and at least one buffer.
  uint64_t Frames() const { return frames_; }
  // Frames in one 100 ms capture buffer at the capture rate.
  uint32_t BufferFrames() const { return choice_.rate / 10; }
  // Whole buffers the file holds: buffer k is frames [k * BufferFrames(), (k+1) * ...).
  uint64_t WholeBuffers() const { return frames_ / BufferFrames(); }

  // One device named after the file, with the format bit of the capture rate.
  std::vector<WAVEINCAPSA> ListDevices() override;
  // Device 0 only, and only for 16-bit stereo PCM at the capture rate.
  MMRESULT OpenSource(uint32_t device, const WAVEFORMATEX& format,
                      std::unique_ptr<FrameSource>& source) override;

 private:
  // Only Open makes one, from a checked file.
  struct Checked {};

 public:
  AudioFileBackend(Checked, std::string path, const ConversionChoice& choice, uint64_t frames,
                   const KnownLength& known)
      : path_(std::move(path)), choice_(choice), frames_(frames), known_(known) {}

 private:
  std::string path_;
  ConversionChoice choice_;  // its rate fixed at the capture rate
  uint64_t frames_;
  KnownLength known_;  // the file's length as counted, taken again while the file is unchanged
};

// AudioFileBackend::Open with the default choice, as a plain backend.
std::unique_ptr<AudioBackend> CreateAudioFileBackend(const std::string& path, std::string& error);

}  // namespace vscope
