#pragma once

#include <atomic>
#include <memory>

#include "capture/backends/file/CaptureConversion.h"
#include "capture/recording/RecordingService.h"

namespace vscope {

// Plays an audio file, converted to the capture format, as an input: every Read delivers all
// the frames asked for at once (no pacing), and the audio starts again from its first frame
// after its last. Reading it in steps of n frames gives frames [k*n, (k+1)*n) at step k.
// `length`, when given, receives the capture's length in frames once it is known (it is
// learnt by playing when the file's header does not give it).
std::unique_ptr<FrameSource> LoopConvertedAudio(
    std::unique_ptr<ConvertedAudio> audio, std::shared_ptr<std::atomic<uint64_t>> length = nullptr);

}  // namespace vscope
