#pragma once

#include <string_view>

namespace vscope {

// Starts the desktop's recording-level mixer without waiting for it; nothing is reported when
// none can be started.
void StartVolumeControl();

// Opens the help file beside the program with the desktop's opener; a missing file or viewer
// is not reported.
void OpenHelpFile(std::string_view programPath);

}  // namespace vscope
