#pragma once

// An audio file played through the program's own steps, without any window: the main window's
// creation with the file as device 0, the slider positions applied at its first show, its
// first paint, the Settings window's choices, START, and one pass per buffer of the file until
// the chosen frame is drawn. Every buffer of the file becomes exactly one frame.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "capture/backends/file/AudioFileBackend.h"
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

// The file opened as the recording device, and the frames the replay hands out.
struct ReplayInput {
  std::string path;
  std::unique_ptr<AudioFileBackend> backend;
  uint64_t first = 0;  // the first frame handed out
  // The frame the replay stops after; none: the file's last whole buffer, which a file whose
  // length is not known yet shows by coming to its end.
  std::optional<uint64_t> last;
};

// Opens the file as chosen and checks the settings' frames against its length, decoding the
// file only as far as the last frame asked for.
std::optional<ReplayInput> OpenReplayInput(const std::string& path,
                                           const ConversionChoice& conversion,
                                           const RenderSettings& settings, std::string& error);

struct ReplayHooks {
  // After every pass, with the frame drawn and the last one the replay runs to, where known.
  std::function<void(uint64_t frame, std::optional<uint64_t> last)> afterPass;
  // After the pass of each frame from `first` to `last`: an error ends the replay with it.
  std::function<std::optional<std::string>(uint64_t frame, const ScopeState& state,
                                           const Surface& window)>
      onFrame;
};

// `text` draws the labels of the client area; it must outlive the call.
ReplayResult Replay(ReplayInput input, const RenderSettings& settings, TextPainter& text,
                    const ReplayHooks& hooks = {});

}  // namespace vscope
