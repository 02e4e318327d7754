#pragma once

// Opening an audio file for the file device: without blocking, whatever the path names, and
// only when it is a regular file that the sound file library reads. A WAV file's chunks are
// checked first, so that the library never sees a header that lies about the file. Any other
// file's length is what decoding it really gives, found when it is read to its end: a
// compressed file's header may promise more audio than the file holds (a copy cut short, a
// stream written to a pipe) or nothing at all.

#include <sndfile.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vscope {

// Closes the library's file, then the descriptor it was opened on, which the library leaves
// open so that a failed open never closes it behind its owner's back.
struct SndFileCloser {
  int fd = -1;
  void operator()(SNDFILE* file) const {
    sf_close(file);
    if (fd >= 0) {
      ::close(fd);
    }
  }
};
using SndFileHandle = std::unique_ptr<SNDFILE, SndFileCloser>;

struct SoundFile {
  SndFileHandle handle;
  uint32_t sampleRate = 0;
  uint32_t channels = 0;
  bool stereo16 = false;  // 16-bit PCM samples, two channels
  // The frames a checked WAV header gives, never more than the file holds. Any other file's
  // length is learnt by decoding it to its end, which for hours of compressed audio takes
  // many seconds: nobody waits for that before the first frames play.
  std::optional<uint64_t> frames;
};

// The open file at its first frame, or nothing with the reason in plain words in `why`
// (without the path).
std::optional<SoundFile> OpenSoundFile(const std::string& path, std::string& why);

}  // namespace vscope
