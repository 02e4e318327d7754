/*
 * Offers a checked audio file as one capture device. Open converts the file once to prove it holds
 * audio, then fixes the rate to the conversion's output rate. It keeps the converted length in a
 * shared atomic that every source it opens updates when it loops. HoldsWholeBuffers decodes a
 * fresh copy only as far as it needs to, and each OpenSource opens the file again.
 */
#include "capture/backends/file/AudioFileBackend.h"

#include <vector>

#include "capture/backends/file/AudioFileSource.h"
#include "capture/recording/CapsName.h"

namespace vscope {
namespace {

// "/tmp/a.wav" gives "a.wav"; a path with no slash is returned whole.
std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Every rate other than 44100 is reported as the 22050 Hz bit.
uint32_t FormatBit(uint32_t rate) {
  return rate == 44100 ? WAVE_FORMAT_4S16 : WAVE_FORMAT_2S16;
}

}  // namespace

std::unique_ptr<AudioFileBackend> AudioFileBackend::Open(const std::string& path,
                                                         const ConversionChoice& choice,
                                                         std::string& error) {
  if (path.empty()) {
    error = "no audio file named: the file name is empty";
    return nullptr;
  }
  std::string why;
  const std::unique_ptr<ConvertedAudio> audio = OpenConvertedAudio(path, choice, why);
  if (!audio) {
    error = path + ": " + why;
    return nullptr;
  }
  error.clear();
  ConversionChoice fixed = choice;
  // A choice of rate 0 becomes the rate the plan picked, which OpenSource's format check and
  // BufferFrames then use.
  fixed.rate = audio->Plan().outRate;
  return std::make_unique<AudioFileBackend>(Checked{}, path, fixed, audio->Frames());
}

std::optional<uint64_t> AudioFileBackend::Frames() const {
  const uint64_t frames = frames_->load();
  // A stored 0 means the length is still unknown.
  return frames != 0 ? std::optional(frames) : std::nullopt;
}

std::optional<uint64_t> AudioFileBackend::WholeBuffers() const {
  const std::optional<uint64_t> frames = Frames();
  // At 44100 Hz a buffer is 4410 frames, so a length of 10000 gives 2 whole buffers.
  return frames ? std::optional(*frames / BufferFrames()) : std::nullopt;
}

bool AudioFileBackend::HoldsWholeBuffers(uint64_t count) {
  if (const std::optional<uint64_t> whole = WholeBuffers()) {
    return *whole >= count;
  }
  std::string why;
  const std::unique_ptr<ConvertedAudio> audio = OpenConvertedAudio(path_, choice_, why);
  if (!audio) {
    return false;
  }
  // Two samples per stereo frame.
  std::vector<int16_t> buffer(2 * size_t{BufferFrames()});
  for (uint64_t k = 0; k < count; ++k) {
    if (audio->Read(buffer.data(), BufferFrames()) != BufferFrames()) {
      // The end of the audio: a short sound offers more than it reads before it loops.
      if (audio->Frames()) {
        frames_->store(*audio->Frames());
      }
      // A length that is still unknown counts as 0 buffers, so the answer is false.
      return WholeBuffers().value_or(0) >= count;
    }
  }
  return true;
}

std::vector<WAVEINCAPSA> AudioFileBackend::ListDevices() {
  return {MakeCaps(FileName(path_), FormatBit(choice_.rate))};
}

MMRESULT AudioFileBackend::OpenSource(uint32_t device, const WAVEFORMATEX& format,
                                      std::unique_ptr<FrameSource>& source) {
  if (device != 0) {
    return MMSYSERR_BADDEVICEID;
  }
  // Only 16-bit stereo PCM, four bytes per frame, at the very rate fixed in Open is accepted.
  if (format.wFormatTag != WAVE_FORMAT_PCM || format.nChannels != 2 ||
      format.wBitsPerSample != 16 || format.nBlockAlign != 4 ||
      format.nSamplesPerSec != choice_.rate) {
    return WAVERR_BADFORMAT;
  }
  std::string why;
  std::unique_ptr<ConvertedAudio> audio = OpenConvertedAudio(path_, choice_, why);
  if (!audio) {
    return MMSYSERR_NODRIVER;  // the file has gone or become unreadable since it was checked
  }
  // The source shares `frames_`, so a length it learns by playing shows in Frames and
  // WholeBuffers.
  source = LoopConvertedAudio(std::move(audio), frames_);
  return MMSYSERR_NOERROR;
}

std::unique_ptr<AudioBackend> CreateAudioFileBackend(const std::string& path, std::string& error) {
  return AudioFileBackend::Open(path, {}, error);
}

}  // namespace vscope
