#pragma once

// Small helpers shared by the ALSA device list and the ALSA frame source.

#include <alsa/asoundlib.h>

#include <memory>
#include <string>

#include "capture/recording/WaveTypes.h"

namespace vscope {

struct PcmCloser {
  void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

// The program logs nothing, so ALSA's own diagnostics on stderr are switched off once.
void QuietAlsaErrors();

// Opens a PCM for capture without ever waiting on a device another program holds.
// Returns 0 or a negative errno value.
int OpenCapturePcm(const std::string& name, PcmHandle& pcm);

// The wave-in result for a failed ALSA open.
MMRESULT OpenErrorResult(int err);

}  // namespace vscope
