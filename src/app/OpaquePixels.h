#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace vscope {

// The surface leaves each pixel's top byte 0, which an RGB32 store ignores. Others do not:
// Wayland compositors take that byte as the pixel's opacity, even in a buffer whose format
// says it has none (weston 10 shows such a buffer transparent), so every copy of the surface
// for the screen sets it.
// Four pixels a step: the compiler leaves the plain loop at one, and at 200 % a frame copies
// four times the pixels.
inline void CopyOpaque(uint32_t* to, const uint32_t* from, int count) {
  const __m128i opaque = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_or_si128(four, opaque));
  }
  for (; i < count; ++i) {
    to[i] = from[i] | 0xFF000000u;
  }
}

}  // namespace vscope
