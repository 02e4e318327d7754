#pragma once

// Every frame's picture as a numbered PNG file, encoded quickly, written to a staging file
// beside its name and renamed in frame order.

#include "render/FrameNames.h"
#include "render/PictureSink.h"

namespace vscope {

class PngFrameFiles : public PictureSink {
 public:
  explicit PngFrameFiles(FrameNames names) : names_(std::move(names)) {}
  std::optional<std::string> Prepare(uint64_t frame, const FramePixels& pixels, std::string& bytes,
                                     StagedOutputs& staged) override;
  std::optional<std::string> Deliver(uint64_t, const std::string&) override {
    return std::nullopt;  // the staged file's rename is the delivery
  }

 private:
  FrameNames names_;
};

}  // namespace vscope
