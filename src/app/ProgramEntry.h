#pragma once

#include <string>

#include "capture/recording/RecordingService.h"

namespace vscope {

class MessageBoxes;

// The program: refuses to start without a recording device, creates the main, About and
// Settings windows in this order, runs the event loop until the main window closes and
// destroys the windows in reverse order. Always returns exit code 0.
int RunProgram(RecordingService& service, MessageBoxes& messages, const std::string& programPath);

}  // namespace vscope
