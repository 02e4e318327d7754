/*
 * Opening a WAV file as a recording device takes three checks, in this order. First the start of
 * the file is read here and its chunks are checked by CheckWavHeader. Then ReadableWavFrames asks
 * the sound file library how many 16-bit stereo frames it reads at the header's rate, and the
 * smaller of the two counts is kept. Files shorter than one 100 ms buffer are refused. The backend
 * then offers one device named after the file, and each OpenSource on it opens the file again as a
 * new looping source of exactly that many frames.
 */
#include "capture/backends/file/WavFileBackend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "capture/backends/file/WavFileSource.h"
#include "capture/recording/CapsName.h"
#include "state/FileDescriptor.h"

namespace vscope {
namespace {

// Reads the start of the file and its size; on failure returns the reason.
std::string ReadHead(const std::string& path, std::vector<uint8_t>& head, uint64_t& size) {
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  // errno at this point comes from whichever of open or fstat failed, so the reason names the call
  // that actually went wrong.
  if (file.get() < 0 || fstat(file.get(), &info) != 0) {
    return std::strerror(errno);
  }
  if (!S_ISREG(info.st_mode)) {
    return "not a regular file";
  }
  size = static_cast<uint64_t>(info.st_size);
  // At most kWavHeadBytes are read; a smaller file is read whole, and CheckWavHeader is given the
  // real file size so it can tell a truncated header from a short read.
  head.resize(static_cast<size_t>(std::min<uint64_t>(size, kWavHeadBytes)));
  size_t done = 0;
  while (done < head.size()) {
    const ssize_t got = read(file.get(), head.data() + done, head.size() - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::strerror(errno);
    }
    // When the file ends early the head is cut to the bytes actually read, and CheckWavHeader then
    // judges it as a shorter file.
    if (got == 0) {
      break;  // shrank since fstat
    }
    done += static_cast<size_t>(got);
  }
  head.resize(done);
  return {};
}

// A path with no slash is returned whole; a path ending in a slash gives an empty name.
std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint32_t FormatBit(uint32_t rate) {
  // Only 44100 gets the 4S16 bit; every other rate gets the 2S16 bit.
  return rate == 44100 ? WAVE_FORMAT_4S16 : WAVE_FORMAT_2S16;
}

}  // namespace

std::unique_ptr<WavFileBackend> WavFileBackend::Open(const std::string& path, std::string& error) {
  std::vector<uint8_t> head;
  uint64_t size = 0;
  if (std::string failure = ReadHead(path, head, size); !failure.empty()) {
    error = path + ": " + failure;
    return nullptr;
  }
  WavCheck check = CheckWavHeader(head, size);
  if (!check.problem.empty()) {
    error = path + ": " + check.problem;
    return nullptr;
  }
  // The header looked right; the sound file library must agree before the file is offered.
  std::string why;
  const auto readable = ReadableWavFrames(path, check.layout.sampleRate, why);
  if (!readable) {
    error = path + ": cannot be read (" + why + ")";
    return nullptr;
  }
  // Keeping the smaller count means a source never expects frames the library cannot deliver; for
  // example, a header promising 50000 frames that the library reads as 44100 gives 44100.
  check.layout.frames = std::min(check.layout.frames, *readable);
  // One buffer is sampleRate / 10 frames, so at 44100 Hz a file of 4409 frames is refused and one
  // of 4410 is accepted.
  if (check.layout.frames < check.layout.sampleRate / 10) {
    error = path + ": too short: less than one 100 ms buffer can be read";
    return nullptr;
  }
  error.clear();
  return std::make_unique<WavFileBackend>(Checked{}, path, check.layout);
}

std::vector<WAVEINCAPSA> WavFileBackend::ListDevices() {
  return {MakeCaps(FileName(path_), FormatBit(layout_.sampleRate))};
}

MMRESULT WavFileBackend::OpenSource(uint32_t device, const WAVEFORMATEX& format,
                                    std::unique_ptr<FrameSource>& source) {
  if (device != 0) {
    return MMSYSERR_BADDEVICEID;
  }
  // A block align of 4 is two channels of two bytes each, and the rate must equal the file's own,
  // because the source delivers the file's frames unchanged.
  if (format.wFormatTag != WAVE_FORMAT_PCM || format.nChannels != 2 ||
      format.wBitsPerSample != 16 || format.nBlockAlign != 4 ||
      format.nSamplesPerSec != layout_.sampleRate) {
    return WAVERR_BADFORMAT;
  }
  // Each call opens the file again, so every source keeps its own read position and starts from
  // the first frame.
  std::unique_ptr<FrameSource> opened = OpenWavFileSource(path_, layout_.frames);
  if (!opened) {
    return MMSYSERR_NODRIVER;  // the file has gone or changed since it was checked
  }
  source = std::move(opened);
  return MMSYSERR_NOERROR;
}

std::unique_ptr<AudioBackend> CreateWavFileBackend(const std::string& path, std::string& error) {
  return WavFileBackend::Open(path, error);
}

}  // namespace vscope
