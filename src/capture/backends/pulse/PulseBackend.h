#pragma once

#include <memory>

#include "capture/recording/RecordingService.h"

namespace vscope {

// The sound server's sources through libpulse (PulseAudio, or PipeWire's pulse server): every
// source a device named by its description, the default source first, then the other inputs,
// then the monitors of the outputs, at most 11. Each listing asks the server afresh; a server
// that does not answer lists no device.
std::unique_ptr<AudioBackend> CreatePulseBackend();

// Whether a sound server answers within the answer time; starts none.
bool PulseServerAnswers();

}  // namespace vscope
