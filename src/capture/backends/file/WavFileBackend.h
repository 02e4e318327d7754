#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "capture/backends/file/WavHeader.h"
#include "capture/recording/RecordingService.h"

namespace vscope {

// A WAV file offered as the one recording device. Its sources deliver the file from its
// start without pacing and loop at its end; a live run paces them in real time, a stepped
// run takes exactly one buffer per step.
class WavFileBackend final : public AudioBackend {
 public:
  // Checks the file and refuses it, with `error` naming the file and what is wrong, unless
  // it is 16-bit PCM stereo at 22050 or 44100 Hz holding at least one 100 ms buffer.
  static std::unique_ptr<WavFileBackend> Open(const std::string& path, std::string& error);

  uint32_t SampleRate() const { return layout_.sampleRate; }
  uint64_t Frames() const { return layout_.frames; }
  // Frames in one 100 ms capture buffer at the file's rate.
  uint32_t BufferFrames() const { return layout_.sampleRate / 10; }
  // Whole buffers the file holds: buffer k is frames [k * BufferFrames(), (k+1) * ...).
  uint64_t WholeBuffers() const { return layout_.frames / BufferFrames(); }

  // One device named after the file, with the format bit of the file's rate.
  std::vector<WAVEINCAPSA> ListDevices() override;
  // Device 0 only, and only for 16-bit stereo PCM at the file's own rate.
  MMRESULT OpenSource(uint32_t device, const WAVEFORMATEX& format,
                      std::unique_ptr<FrameSource>& source) override;

 private:
  // Only Open makes one, from a checked file.
  struct Checked {};

 public:
  WavFileBackend(Checked, std::string path, const WavLayout& layout)
      : path_(std::move(path)), layout_(layout) {}

 private:
  std::string path_;
  WavLayout layout_;
};

// The same as WavFileBackend::Open, as a plain backend.
std::unique_ptr<AudioBackend> CreateWavFileBackend(const std::string& path, std::string& error);

}  // namespace vscope
