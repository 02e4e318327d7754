#pragma once

#include <memory>

#include "capture/recording/RecordingService.h"

namespace vscope {

// The backend with every source it opens paced in real time at the opened rate, for inputs
// that could deliver any amount at once (a WAV file). Null stays null.
std::unique_ptr<AudioBackend> PaceInRealTime(std::unique_ptr<AudioBackend> backend);

}  // namespace vscope
