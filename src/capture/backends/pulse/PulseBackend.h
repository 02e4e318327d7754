#pragma once

#include <memory>

#include "capture/recording/RecordingService.h"

namespace vscope {

// The sound server's sources through libpulse (PulseAudio, or PipeWire's pulse server): every
// source a device named by its description, the default source first, then the other inputs,
// then the monitors of the outputs, at most 11. Each listing asks the server afresh; a server
// that does not answer within the answer time lists no device.
std::unique_ptr<AudioBackend> CreatePulseBackend();

enum class PulseServer {
  Answers,  // a server answered within the answer time
  Absent,   // none runs: nobody took the connection
  Silent,   // one took the connection and never answered (hung, or stopped)
};
struct ProbedPulseBackend {
  PulseServer server;
  // Its first listing is the one the probe made, so a start-up asks the server only once.
  std::unique_ptr<AudioBackend> backend;
};
// Asks whether a sound server runs and answers, and lists its sources; starts no server.
ProbedPulseBackend ProbePulseBackend();

}  // namespace vscope
