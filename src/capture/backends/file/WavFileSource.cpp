/*
 * A checked 16-bit stereo file is turned into an endless stream of frames. WavFileSource reads
 * through the sound file library in chunks that stop exactly at the checked length, then seeks
 * back to the first frame, so the loop joins without a gap or any extra frames. OpenStereo16 is
 * shared by the source and by ReadableWavFrames, so both accept the same files.
 */
#include "capture/backends/file/WavFileSource.h"

#include <sndfile.h>

#include <algorithm>

namespace vscope {
namespace {

struct SndFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndFileHandle = std::unique_ptr<SNDFILE, SndFileCloser>;

class WavFileSource final : public FrameSource {
 public:
  WavFileSource(SndFileHandle file, uint64_t frames) : file_(std::move(file)), frames_(frames) {}

  ReadResult Read(int16_t* dst, size_t frames) override {
    size_t done = 0;
    while (!failed_ && done < frames) {
      // For example, with frames_ 10000, position_ 9000 and 4410 asked, the first chunk is 1000
      // frames, the file seeks to 0, and the next chunk is 3410.
      const uint64_t chunk = std::min<uint64_t>(frames - done, frames_ - position_);
      const sf_count_t got =
          sf_readf_short(file_.get(), dst + 2 * done, static_cast<sf_count_t>(chunk));
      // A return of 0 also covers the library's audio ending before frames_.
      if (got <= 0) {
        failed_ = true;  // the file has shrunk or become unreadable since it was checked
        break;
      }
      done += static_cast<size_t>(got);
      position_ += static_cast<uint64_t>(got);
      if (position_ == frames_) {
        position_ = 0;
        // A failed seek ends the loop on the next check, so no frames are read from the wrong
        // place.
        failed_ = sf_seek(file_.get(), 0, SEEK_SET) != 0;
      }
    }
    // Frames already delivered count; the failure shows on the next call.
    return {done, failed_ && done == 0};
  }

 private:
  SndFileHandle file_;
  uint64_t frames_;
  uint64_t position_ = 0;
  bool failed_ = false;
};

SndFileHandle OpenStereo16(const std::string& path, SF_INFO& info, std::string& why) {
  SndFileHandle file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) {
    why = sf_strerror(nullptr);
  } else if (info.channels != 2 || (info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16) {
    why = "not 16-bit PCM stereo";
    file.reset();
  } else if (info.frames <= 0) {
    why = "no frames";
    file.reset();
  }
  return file;
}

}  // namespace

std::unique_ptr<FrameSource> OpenWavFileSource(const std::string& path, uint64_t frames) {
  SF_INFO info{};
  std::string why;
  SndFileHandle file = OpenStereo16(path, info, why);
  // A length of 0 is refused because Read would then ask for 0-frame chunks and report a failure
  // straight away.
  if (!file || frames == 0) {
    return nullptr;
  }
  const auto held = static_cast<uint64_t>(info.frames);
  // Capping at the library's count keeps position_ from ever waiting for frames past the end of
  // the file.
  return std::make_unique<WavFileSource>(std::move(file), std::min(frames, held));
}

std::optional<uint64_t> ReadableWavFrames(const std::string& path, uint32_t rate,
                                          std::string& why) {
  SF_INFO info{};
  if (!OpenStereo16(path, info, why)) {
    return std::nullopt;
  }
  // The reason gives the rate the library reads, which differs from the rate the header claimed.
  if (info.samplerate != static_cast<int>(rate)) {
    why = "read at " + std::to_string(info.samplerate) + " Hz";
    return std::nullopt;
  }
  return static_cast<uint64_t>(info.frames);
}

}  // namespace vscope
