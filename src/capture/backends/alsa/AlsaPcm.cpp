#include "capture/backends/alsa/AlsaPcm.h"

#include <cerrno>
#include <mutex>

namespace vscope {
namespace {

void DiscardAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietAlsaErrors() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(&DiscardAlsaError); });
}

int OpenCapturePcm(const std::string& name, PcmHandle& pcm) {
  QuietAlsaErrors();
  snd_pcm_t* raw = nullptr;
  const int err = snd_pcm_open(&raw, name.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
  if (err < 0) {
    return err;
  }
  pcm.reset(raw);
  return 0;
}

MMRESULT OpenErrorResult(int err) {
  switch (-err) {
    case EBUSY:
    case EAGAIN:
      return MMSYSERR_ALLOCATED;
    case ENOENT:  // no such name in the configuration
    case EINVAL:  // a name that the configuration cannot resolve, e.g. a missing card
    case ENODEV:
    case ENXIO:
      return MMSYSERR_NODRIVER;
    case ENOMEM:
      return MMSYSERR_NOMEM;
    default:
      return MMSYSERR_ERROR;
  }
}

}  // namespace vscope
