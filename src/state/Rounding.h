#pragma once

#include <cmath>
#include <cstdint>

#include <emmintrin.h>

namespace vscope {

// Rounds to the nearest integer, ties to the even neighbour (1102.5 gives 1102). This is the
// only conversion from floating point to integer anywhere in the program.
// The double form uses the processor's conversion, which rounds like nearbyint in the default
// rounding mode but needs no library call: the plots convert every point they draw.
inline int32_t nearest(double v) {
  return _mm_cvtsd_si32(_mm_set_sd(v));
}
inline int32_t nearest(long double v) {
  return static_cast<int32_t>(std::nearbyintl(v));
}
inline int32_t nearest(float v) {
  return nearest(static_cast<double>(v));
}

}  // namespace vscope
