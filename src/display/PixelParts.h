#pragma once

// Rectangles of pixels, and the few rectangles that record what changed on a surface.

#include <array>
#include <cstdint>

namespace vscope {

// Pixels left..right-1, top..bottom-1.
struct PixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const PixelRect&) const = default;
};

// A few rectangles that together cover what changed; they may overlap.
struct PixelParts {
  static constexpr int32_t Most = 4;
  std::array<PixelRect, Most> rects{};
  int32_t count = 0;
  const PixelRect* begin() const { return rects.data(); }
  const PixelRect* end() const { return rects.data() + count; }
  // Adds r, merged into a rectangle it meets, or into the one that grows least once all are
  // in use.
  void Add(const PixelRect& r);
};

// The smallest rectangle holding both.
PixelRect Union(const PixelRect& a, const PixelRect& b);

}  // namespace vscope
