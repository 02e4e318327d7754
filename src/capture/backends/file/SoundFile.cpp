#include "capture/backends/file/SoundFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "capture/backends/file/QuietMpegDecoder.h"
#include "capture/backends/file/WavHeader.h"
#include "state/FileDescriptor.h"

namespace vscope {
namespace {

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "a folder";
  }
  if (S_ISFIFO(mode)) {
    return "a named pipe";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return "a device";
  }
  return "not a file";
}

// The start of the file, read without moving the file position.
bool ReadHead(int fd, uint64_t size, std::vector<uint8_t>& head) {
  head.resize(static_cast<size_t>(std::min<uint64_t>(size, kWavHeadBytes)));
  size_t done = 0;
  while (done < head.size()) {
    const ssize_t got = pread(fd, head.data() + done, head.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return false;
    }
    if (got == 0) {
      break;  // shrank since fstat
    }
    done += static_cast<size_t>(got);
  }
  head.resize(done);
  return true;
}

// The library's refusal in words a user can act on, its own text only as a detail.
std::string LibraryRefusal() {
  std::string detail = sf_strerror(nullptr);
  std::replace(detail.begin(), detail.end(), '\n', ' ');
  switch (sf_error(nullptr)) {
    case SF_ERR_UNRECOGNISED_FORMAT:
      return "not an audio file in a format that can be read";
    case SF_ERR_UNSUPPORTED_ENCODING:
      return "its samples are stored in an encoding that cannot be read";
    case SF_ERR_MALFORMED_FILE:
      return "a damaged audio file (" + detail + ")";
    default:
      // The library's way of saying that the header's rate or channel count makes no sense
      // (a rate of 2^31 Hz or more, say), which no user could make sense of.
      if (detail.find("SF_INFO struct incomplete") != std::string::npos) {
        return "its header gives an impossible sample rate or number of channels";
      }
      return "cannot be read as audio (" + detail + ")";
  }
}

}  // namespace

std::optional<SoundFile> OpenSoundFile(const std::string& path, std::string& why) {
  LinkQuietMpegDecoder();
  // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!fd.valid() || fstat(fd.get(), &info) != 0) {
    why = std::strerror(errno);
    // Some things that are no file (a socket) cannot even be opened; say what they are.
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      why = "not a regular file (it is " + KindOf(info.st_mode) + ")";
    }
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    why = "not a regular file (it is " + KindOf(info.st_mode) + ")";
    return std::nullopt;
  }
  const auto size = static_cast<uint64_t>(info.st_size);
  if (size == 0) {
    why = "empty file";
    return std::nullopt;
  }
  std::vector<uint8_t> head;
  if (!ReadHead(fd.get(), size, head)) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  std::optional<uint64_t> headerFrames;
  if (LooksLikeWav(head)) {
    const WavCheck check = CheckWavHeader(head, size);
    if (!check.problem.empty()) {
      why = check.problem;
      return std::nullopt;
    }
    headerFrames = check.layout.frames;
  }

  SF_INFO format{};
  SoundFile file;
  SNDFILE* opened = sf_open_fd(fd.get(), SFM_READ, &format, SF_FALSE);
  if (opened == nullptr) {
    why = LibraryRefusal();
    return std::nullopt;
  }
  file.handle = SndFileHandle(opened, SndFileCloser{fd.Release()});
  if (format.channels <= 0 || format.samplerate <= 0) {
    why = "no channels or no sample rate";
    return std::nullopt;
  }
  file.sampleRate = static_cast<uint32_t>(format.samplerate);
  file.channels = static_cast<uint32_t>(format.channels);
  file.stereo16 = format.channels == 2 && (format.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
  if (!headerFrames) {
    return file;
  }
  file.frames =
      std::min(static_cast<uint64_t>(std::max<sf_count_t>(format.frames, 0)), *headerFrames);
  if (*file.frames == 0) {
    why = "holds no audio";
    return std::nullopt;
  }
  return file;
}

}  // namespace vscope
