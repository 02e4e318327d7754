#pragma once

#include <memory>

#include "capture/recording/RecordingService.h"

namespace vscope {

// Real capture devices through ALSA: device 0 is the system's default input, followed by the
// sound server's input and the cards' capture devices (see FindAlsaInputs), at most 11.
std::unique_ptr<AudioBackend> CreateAlsaBackend();

}  // namespace vscope
