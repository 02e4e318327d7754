#pragma once

// Opening an audio file for the file device: without blocking, whatever the path names, and
// only when it is a regular file that the sound file library reads. A WAV file's chunks are
// checked first, so that the library never sees a header that lies about the file. Any other
// file's length is what decoding it really gives: a compressed file's header may promise more
// audio than the file holds (a copy cut short, a stream written to a pipe) or nothing at all.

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

// Which file was opened, so that a later open can tell whether it is still the same one.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modified = 0;  // nanoseconds
  int64_t changed = 0;   // nanoseconds, of the inode
  bool operator==(const FileIdentity&) const = default;
};

// A length established by an earlier open of the same file.
struct KnownLength {
  FileIdentity file;
  uint64_t frames = 0;
};

struct SoundFile {
  SndFileHandle handle;
  FileIdentity identity;
  uint32_t sampleRate = 0;
  uint32_t channels = 0;
  bool stereo16 = false;  // 16-bit PCM samples, two channels
  uint64_t frames = 0;    // frames the file holds, never more than it really holds
};

// The open file at its first frame, or nothing with the reason in plain words in `why`
// (without the path). A length established before is taken again while the file is unchanged,
// so that a long compressed file is decoded to its end only once.
std::optional<SoundFile> OpenSoundFile(const std::string& path, std::string& why,
                                       const KnownLength* known = nullptr);

}  // namespace vscope
