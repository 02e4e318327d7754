/*
 * Collects changed rectangles into at most four covering ones. A new rectangle is merged into the
 * first one it meets; failing that it takes a free slot, and once all slots are full it merges
 * into the one whose area grows least.
 */
#include "display/PixelParts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vscope {
namespace {

int64_t Area(const PixelRect& r) {
  // Computed in 64 bits because the product of two 32-bit sides can overflow.
  return int64_t{r.right - r.left} * int64_t{r.bottom - r.top};
}

// Whether the rectangles overlap or touch along an edge.
bool Meet(const PixelRect& a, const PixelRect& b) {
  // Right and bottom are exclusive, so {0,0,10,10} and {10,0,20,10} meet and merge into
  // {0,0,20,10}.
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

void PixelParts::Add(const PixelRect& r) {
  if (r.Empty()) {
    return;
  }
  // Only the first rectangle met takes the union; the grown rectangle is not merged again with
  // others, so stored parts may overlap.
  for (int32_t i = 0; i < count; ++i) {
    if (Meet(rects[static_cast<size_t>(i)], r)) {
      rects[static_cast<size_t>(i)] = Union(rects[static_cast<size_t>(i)], r);
      return;
    }
  }
  if (count < Most) {
    rects[static_cast<size_t>(count++)] = r;
    return;
  }
  size_t best = 0;
  int64_t bestGrowth = INT64_MAX;
  for (size_t i = 0; i < rects.size(); ++i) {
    const int64_t growth = Area(Union(rects[i], r)) - Area(rects[i]);
    // The comparison is strict, so on a tie the lower index wins.
    if (growth < bestGrowth) {
      bestGrowth = growth;
      best = i;
    }
  }
  rects[best] = Union(rects[best], r);
}

}  // namespace vscope
