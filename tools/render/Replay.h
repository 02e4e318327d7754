#pragma once

// A WAV file played through the program's own steps, without any window: the main window's
// creation with the file as device 0, the slider positions applied at its first show, its
// first paint, the Settings window's choices, START, and one pass per buffer of the file until
// the chosen frame is drawn. Every buffer of the file becomes exactly one frame.

#include <memory>
#include <string>

#include "display/Surface.h"
#include "display/TextPainter.h"
#include "render/RenderOptions.h"
#include "state/ScopeState.h"

namespace vscope {

// The panel column's designed width; the layout places the plots to its right.
inline constexpr int32_t kPanelTimeWidth = 165;

struct ReplayResult {
  std::string error;                  // empty when the replay ran to the chosen frame
  std::unique_ptr<ScopeState> state;  // as the chosen frame's pass left it
  Surface window;                     // the main window's client area at that point
};

// `text` draws the labels of the client area; it must outlive the call.
ReplayResult ReplayWavFile(const std::string& path, const RenderSettings& settings,
                           TextPainter& text);

}  // namespace vscope
