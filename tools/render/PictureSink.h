#pragma once

// Where the pictures of every frame go: numbered PNG files, or one video stream. A sink is
// used by the frame writer's threads in two steps: Prepare on any worker, for several frames
// at once and in any order, then Deliver on one thread in frame order.

#include <cstdint>
#include <optional>
#include <string>

#include "render/FramePixels.h"
#include "render/StagedOutputs.h"

namespace vscope {

class PictureSink {
 public:
  virtual ~PictureSink() = default;
  // Makes the frame's picture ready to go out: encoded into `bytes` (which keeps its memory
  // from an earlier frame), and for a file, staged in `staged`. Returns the reason it failed.
  virtual std::optional<std::string> Prepare(uint64_t frame, const FramePixels& pixels,
                                             std::string& bytes, StagedOutputs& staged) = 0;
  // Sends the prepared picture out; a staged file is committed by the caller right after.
  virtual std::optional<std::string> Deliver(uint64_t frame, const std::string& bytes) = 0;
};

}  // namespace vscope
