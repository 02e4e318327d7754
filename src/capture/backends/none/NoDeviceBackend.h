#pragma once

#include <memory>

#include "capture/recording/RecordingService.h"

namespace vscope {

// A backend without any recording device, to see how the program copes with none.
std::unique_ptr<AudioBackend> CreateNoDeviceBackend();

}  // namespace vscope
