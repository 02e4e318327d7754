#pragma once

#include <memory>
#include <string>

#include "capture/recording/RecordingService.h"

namespace vscope {

// Opens a recording stream from the server's source `sourceName` in the 16-bit stereo PCM
// format; the server converts to the rate asked for. Fails with MMSYSERR_NODRIVER when no
// server answers in time, MMSYSERR_BADDEVICEID when the source is gone and WAVERR_BADFORMAT
// for any other format. The stream records in 100 ms fragments; a reader held up for long
// gets fresh audio afterwards instead of the backlog, and a server that goes away ends the
// source.
MMRESULT OpenPulseSource(const std::string& sourceName, const WAVEFORMATEX& format,
                         std::unique_ptr<FrameSource>& source);

}  // namespace vscope
