#pragma once

#include <chrono>

namespace vscope {

// How long the sound server has to answer a connection, a listing or a new stream. A local
// server answers in milliseconds; one that has not answered by then is taken as absent, so
// that a frozen server delays the window by this much at most.
inline constexpr std::chrono::milliseconds kServerAnswerTime{1500};

// The name the server shows for this program's connections.
inline constexpr const char* kPulseClientName = "Vantor Scope";

}  // namespace vscope
