#pragma once

// A PNG encoder made for writing every frame of a recording: each row filtered the same cheap
// way and compressed at zlib's fastest level, which for pictures of flat areas and thin traces
// costs a fraction of the general encoder's adaptive filtering, for files a little larger.
// The pixels are the same; only the compressed bytes differ. One encoder keeps its compressor
// and buffers from frame to frame: setting them up anew for every frame cost more than the
// compression. One encoder per thread.

#include <zlib.h>

#include <string>
#include <vector>

#include "render/FramePixels.h"

namespace vscope {

class QuickPngEncoder {
 public:
  QuickPngEncoder();
  QuickPngEncoder(const QuickPngEncoder&) = delete;
  QuickPngEncoder& operator=(const QuickPngEncoder&) = delete;
  ~QuickPngEncoder();

  // The pixels as a PNG file's bytes (8-bit RGB, not interlaced) in `png`, which keeps its
  // memory for the next frame; false when zlib cannot compress them.
  bool Encode(const FramePixels& pixels, std::string& png);

 private:
  z_stream stream_{};
  bool ready_ = false;
  std::vector<uint8_t> row_;
};

}  // namespace vscope
