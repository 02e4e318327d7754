#pragma once

#include <memory>
#include <string>

#include "capture/recording/RecordingService.h"

namespace vscope {

// Opens the ALSA capture PCM `pcmName` (e.g. "default", "pulse", "plughw:0,0") for the
// 16-bit stereo PCM format. Fails with WAVERR_BADFORMAT when the device cannot record it at
// exactly that rate, and with the device errors of a failed open otherwise; never waits on
// a device that another program holds.
MMRESULT OpenAlsaSource(const std::string& pcmName, const WAVEFORMATEX& format,
                        std::unique_ptr<FrameSource>& source);

}  // namespace vscope
