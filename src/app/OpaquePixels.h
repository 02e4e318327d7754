#pragma once

#include <cstdint>

namespace vscope {

// The surface leaves each pixel's top byte 0, which an RGB32 store ignores. Others do not:
// Wayland compositors take that byte as the pixel's opacity, even in a buffer whose format
// says it has none (weston 10 shows such a buffer transparent), so every copy of the surface
// for the screen sets it.
inline void CopyOpaque(uint32_t* to, const uint32_t* from, int count) {
  for (int i = 0; i < count; ++i) {
    to[i] = from[i] | 0xFF000000u;
  }
}

}  // namespace vscope
