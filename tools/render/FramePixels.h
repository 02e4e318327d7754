#pragma once

// A frame's pixels handed from the drawing thread to an encoder: 0x00RRGGBB words, row after
// row without gaps. Kept and refilled, so that frames of one size reuse one allocation.

#include <cstdint>
#include <cstring>
#include <vector>

#include "display/Surface.h"

namespace vscope {

struct FramePixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> bits;

  void CopyFrom(const Surface& surface) {
    width = surface.Width();
    height = surface.Height();
    const auto w = static_cast<size_t>(width);
    bits.resize(w * static_cast<size_t>(height));
    const size_t stride = static_cast<size_t>(surface.BytesPerLine()) / sizeof(uint32_t);
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
      std::memcpy(bits.data() + y * w, surface.Bits() + y * stride, w * sizeof(uint32_t));
    }
  }
  const uint32_t* Row(int32_t y) const {
    return bits.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
  }
};

}  // namespace vscope
