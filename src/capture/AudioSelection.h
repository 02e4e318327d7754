#pragma once

// Which kind of input the program records from, chosen by the environment variable
// VANTOR_SCOPE_AUDIO: "auto" (the default, also when unset or empty: the sound server's sources
// when a server answers, else the ALSA inputs), "pulse" (the sound server's sources, none when
// no server answers), "alsa" (the ALSA inputs), "sim" (test-signal devices), "none" (no device
// at all) or "file:PATH" (a WAV file played as live input).
// "faulty:PLAN:VALUE" records from the input VALUE names with the faults of PLAN injected
// (see FaultPlan.h), for soak runs; "faulty::sim" is the simulated devices without faults.

#include <memory>
#include <string>
#include <string_view>

#include "capture/recording/RecordingService.h"

namespace vscope {

inline constexpr const char* AudioBackendVariable = "VANTOR_SCOPE_AUDIO";

// The backend a value names, or null with a message for the user in `error`.
std::unique_ptr<AudioBackend> CreateAudioBackend(std::string_view value, std::string& error);

// The recording service for a value of the variable (null when it is unset), or null with a
// message in `error`.
std::unique_ptr<RecordingService> CreateRecordingService(const char* value, std::string& error);

}  // namespace vscope
