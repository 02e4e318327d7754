#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "capture/backends/file/CaptureConversion.h"
#include "capture/recording/RecordingService.h"

namespace vscope {

// An audio file offered as the one recording device, converted to the capture format at the
// rate chosen when it was opened. Its sources deliver the audio from its start without pacing
// and loop at its end; a live run paces them in real time, a stepped run takes exactly one
// buffer per step. Each START reads the file afresh, so a file replaced by another recording,
// at whatever rate, still plays at the right speed. Nothing here decodes a file to its end
// before it plays: hours of compressed audio would keep the caller waiting for many seconds.
class AudioFileBackend final : public AudioBackend {
 public:
  // Checks the file and refuses it, with `error` naming the file and what is wrong, unless
  // it can be read and converted and holds some audio. A file shorter than one 100 ms buffer
  // becomes one buffer, the rest of it silence.
  static std::unique_ptr<AudioFileBackend> Open(const std::string& path,
                                                const ConversionChoice& choice, std::string& error);

  uint32_t SampleRate() const { return choice_.rate; }
  // The length of the converted audio, at least one buffer: what decoding the file really
  // gives, whatever a compressed file's header claims. Known from the start for a WAV file;
  // for any other, once a source of this backend has played it to its end or
  // HoldsWholeBuffers has read that far.
  std::optional<uint64_t> Frames() const;
  // Frames in one 100 ms capture buffer at the capture rate.
  uint32_t BufferFrames() const { return choice_.rate / 10; }
  // Whole buffers the file holds, once its length is known: buffer k is frames
  // [k * BufferFrames(), (k+1) * ...).
  std::optional<uint64_t> WholeBuffers() const;
  // Whether the file holds at least `count` whole buffers, decoding it only as far as that
  // needs; when it holds fewer, its length is known afterwards. False also when the file can
  // no longer be opened.
  bool HoldsWholeBuffers(uint64_t count);

  // One device named after the file, with the format bit of the capture rate.
  std::vector<WAVEINCAPSA> ListDevices() override;
  // Device 0 only, and only for 16-bit stereo PCM at the capture rate.
  MMRESULT OpenSource(uint32_t device, const WAVEFORMATEX& format,
                      std::unique_ptr<FrameSource>& source) override;

 private:
  // Only Open makes one, from a checked file.
  struct Checked {};

 public:
  AudioFileBackend(Checked, std::string path, const ConversionChoice& choice,
                   std::optional<uint64_t> frames)
      : path_(std::move(path)),
        choice_(choice),
        frames_(std::make_shared<std::atomic<uint64_t>>(frames.value_or(0))) {}

 private:
  std::string path_;
  ConversionChoice choice_;  // its rate fixed at the capture rate
  // The converted length as last learnt, 0 while unknown; a source on the capture thread
  // stores it when it comes to the end of the audio.
  std::shared_ptr<std::atomic<uint64_t>> frames_;
};

// AudioFileBackend::Open with the default choice, as a plain backend.
std::unique_ptr<AudioBackend> CreateAudioFileBackend(const std::string& path, std::string& error);

}  // namespace vscope
