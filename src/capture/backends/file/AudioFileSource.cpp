#include "capture/backends/file/AudioFileSource.h"

namespace vscope {
namespace {

class AudioFileSource final : public FrameSource {
 public:
  AudioFileSource(std::unique_ptr<ConvertedAudio> audio,
                  std::shared_ptr<std::atomic<uint64_t>> length)
      : audio_(std::move(audio)), length_(std::move(length)) {
    Publish();
  }

  ReadResult Read(int16_t* dst, size_t frames) override {
    size_t done = 0;
    bool rewound = false;
    while (!failed_ && done < frames) {
      const size_t got = audio_->Read(dst + 2 * done, frames - done);
      done += got;
      // Nothing at all from the start: the file has been emptied since it was checked.
      if (audio_->Failed() || (rewound && got == 0)) {
        failed_ = true;
        break;
      }
      rewound = false;
      if (done < frames) {
        Publish();
        failed_ = !audio_->Rewind();  // through the audio: again from its start
        rewound = true;
      }
    }
    // Frames already delivered count; the failure shows on the next call.
    return {done, failed_ && done == 0};
  }

 private:
  void Publish() {
    if (length_ && audio_->Frames()) {
      length_->store(*audio_->Frames());
    }
  }

  std::unique_ptr<ConvertedAudio> audio_;
  std::shared_ptr<std::atomic<uint64_t>> length_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<FrameSource> LoopConvertedAudio(std::unique_ptr<ConvertedAudio> audio,
                                                std::shared_ptr<std::atomic<uint64_t>> length) {
  return std::make_unique<AudioFileSource>(std::move(audio), std::move(length));
}

}  // namespace vscope
