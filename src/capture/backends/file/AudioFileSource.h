#pragma once

#include <memory>

#include "capture/backends/file/CaptureConversion.h"
#include "capture/recording/RecordingService.h"

namespace vscope {

// Plays an audio file, converted to the capture format, as an input: every Read delivers all
// the frames asked for at once (no pacing), and the audio starts again from its first frame
// after its last. Reading it in steps of n frames gives frames [k*n, (k+1)*n) at step k.
std::unique_ptr<FrameSource> LoopConvertedAudio(std::unique_ptr<ConvertedAudio> audio);

}  // namespace vscope
