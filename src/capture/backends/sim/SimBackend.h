#pragma once

// Simulated recording devices with test signals, paced in real time:
//   0 "Simulated Signal Generator"  22050 and 44100 Hz stereo 16-bit
//   1 "Simulated Line In 22 kHz"    22050 Hz only
//   2 "Simulated Mono Microphone"   neither rate (mono formats only)

#include <memory>

#include "capture/recording/RecordingService.h"

namespace vscope {

std::unique_ptr<AudioBackend> CreateSimBackend();

}  // namespace vscope
