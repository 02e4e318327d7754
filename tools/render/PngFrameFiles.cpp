/*
 * Encodes each frame's pixels as PNG on the calling worker and stages the bytes under the frame's
 * numbered name; the later commit is the delivery.
 */
#include "render/PngFrameFiles.h"

#include "render/QuickPng.h"

namespace vscope {

std::optional<std::string> PngFrameFiles::Prepare(uint64_t frame, const FramePixels& pixels,
                                                  std::string& bytes, StagedOutputs& staged) {
  thread_local QuickPngEncoder encoder;  // its compressor and buffers serve every frame
  if (!encoder.Encode(pixels, bytes)) {
    return "cannot encode the picture as PNG";
  }
  return staged.Stage(names_.Name(frame), bytes);
}

}  // namespace vscope
