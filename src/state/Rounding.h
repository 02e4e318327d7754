#pragma once

#include <cmath>
#include <cstdint>

namespace vscope {

// Rounds to the nearest integer, ties to the even neighbour (1102.5 gives 1102). This is the
// only conversion from floating point to integer anywhere in the program.
inline int32_t nearest(double v) {
  return static_cast<int32_t>(std::nearbyint(v));
}
inline int32_t nearest(long double v) {
  return static_cast<int32_t>(std::nearbyintl(v));
}
inline int32_t nearest(float v) {
  return nearest(static_cast<double>(v));
}

}  // namespace vscope
