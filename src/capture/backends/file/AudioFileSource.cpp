#include "capture/backends/file/AudioFileSource.h"

namespace vscope {
namespace {

class AudioFileSource final : public FrameSource {
 public:
  explicit AudioFileSource(std::unique_ptr<ConvertedAudio> audio) : audio_(std::move(audio)) {}

  ReadResult Read(int16_t* dst, size_t frames) override {
    size_t done = 0;
    while (!failed_ && done < frames) {
      const size_t got = audio_->Read(dst + 2 * done, frames - done);
      done += got;
      if (audio_->Failed()) {
        failed_ = true;  // the file has shrunk or become unreadable since it was checked
      } else if (done < frames) {
        failed_ = !audio_->Rewind();  // through the audio: again from its start
      }
    }
    // Frames already delivered count; the failure shows on the next call.
    return {done, failed_ && done == 0};
  }

 private:
  std::unique_ptr<ConvertedAudio> audio_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<FrameSource> LoopConvertedAudio(std::unique_ptr<ConvertedAudio> audio) {
  return std::make_unique<AudioFileSource>(std::move(audio));
}

}  // namespace vscope
