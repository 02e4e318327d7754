/*
 * Keeps base_ pointing at the memory a surface really draws into: its own pixels_ vector with rows
 * width_ apart, or a window into a host's rows, stride_ pixels apart. Copies always come out
 * owning and tightly packed, while moves carry a placement along unchanged. Resize reallocates
 * only when the device size changes. PlaceOn and RegionOf aim base_ into host memory, and Shows
 * and Overlaps compare those addresses so a caller can tell when a surface and a source share
 * pixels.
 */
#include "display/Surface.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// Where a surface's pixels live: its own memory, or a region of a host surface it is placed
// on; copies, moves and size changes keep that straight.

namespace vscope {

Surface::Surface(int32_t width, int32_t height) {
  Resize(width, height);
}

// stride_ is taken from other.width_, not other.stride_, so a copy of a placed surface gets packed
// rows of its own; the change record is copied too.
Surface::Surface(const Surface& other)
    : width_(other.width_),
      height_(other.height_),
      stride_(other.width_),
      penColor_(other.penColor_),
      penStyle_(other.penStyle_),
      brushColor_(other.brushColor_),
      brushStyle_(other.brushStyle_),
      fontColor_(other.fontColor_),
      textPainter_(other.textPainter_),
      penX_(other.penX_),
      penY_(other.penY_),
      logicalWidth_(other.logicalWidth_),
      logicalHeight_(other.logicalHeight_),
      scale_(other.scale_),
      lineWidth_(other.lineWidth_),
      originX_(other.originX_),
      originY_(other.originY_),
      shiftX_(other.shiftX_),
      shiftY_(other.shiftY_),
      penDevice_(other.penDevice_),
      changed_(other.changed_) {
  pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  base_ = pixels_.data();
  // The copy goes row by row because a placed source's rows are its host's stride apart. For
  // example, a 10-wide bitmap placed on a 640-wide host reads each row 640 pixels after the last.
  for (int32_t row = 0; row < height_; ++row) {
    std::memcpy(base_ + static_cast<size_t>(row) * static_cast<size_t>(width_),
                other.base_ + static_cast<size_t>(row) * static_cast<size_t>(other.stride_),
                static_cast<size_t>(width_) * sizeof(uint32_t));
  }
}

Surface& Surface::operator=(const Surface& other) {
  // Builds an owning copy and move-assigns it, so the copy rules above apply and the old buffer is
  // released.
  if (this != &other) {
    *this = Surface(other);
  }
  return *this;
}

// Members start at their defaults, then take over everything through move assignment.
Surface::Surface(Surface&& other) noexcept {
  *this = std::move(other);
}

Surface& Surface::operator=(Surface&& other) noexcept {
  if (this == &other) {
    return *this;
  }
  // This must be read before pixels_ is moved: IsPlaced compares base_ with pixels_.data(), and
  // that vector is emptied by the move.
  const bool placed = other.IsPlaced();
  width_ = other.width_;
  height_ = other.height_;
  stride_ = other.stride_;
  pixels_ = std::move(other.pixels_);
  // An owning surface follows the buffer it has just taken over, whose address the vector move
  // keeps.
  base_ = placed ? other.base_ : pixels_.data();
  penColor_ = other.penColor_;
  penStyle_ = other.penStyle_;
  brushColor_ = other.brushColor_;
  brushStyle_ = other.brushStyle_;
  fontColor_ = other.fontColor_;
  textPainter_ = other.textPainter_;
  penX_ = other.penX_;
  penY_ = other.penY_;
  logicalWidth_ = other.logicalWidth_;
  logicalHeight_ = other.logicalHeight_;
  scale_ = other.scale_;
  lineWidth_ = other.lineWidth_;
  originX_ = other.originX_;
  originY_ = other.originY_;
  shiftX_ = other.shiftX_;
  shiftY_ = other.shiftY_;
  penDevice_ = other.penDevice_;
  changed_ = other.changed_;
  // The source becomes a 0 x 0 owning surface with no recorded changes; its pen, brush, scale and
  // logical size stay.
  other.width_ = 0;
  other.height_ = 0;
  other.stride_ = 0;
  other.pixels_.clear();
  other.base_ = other.pixels_.data();
  other.changed_ = {};
  return *this;
}

// At a scale, the device size is DeviceSpan from the origin. At 1.5 from origin 0, logical width 3
// ends on edge 4.5, rounded up to 5, so 5 device pixels.
void Surface::Resize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  logicalWidth_ = width;
  logicalHeight_ = height;
  if (scale_ != 1.0) {
    width = DeviceSpan(originX_, width);
    height = DeviceSpan(originY_, height);
  }
  // An unchanged device size keeps the pixels, any placement and the change record.
  if (width == width_ && height == height_) {
    return;
  }
  width_ = width;
  height_ = height;
  stride_ = width;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Black);
  base_ = pixels_.data();
  changed_ = {};
}

// AdoptScale runs first because it may Resize to the host's scale, and the fit test below uses the
// resulting device size.
void Surface::PlaceOn(Surface& host, int32_t left, int32_t top) {
  // Logical pixels of both lie on the same device cells, so that a bitmap shows exactly what
  // the host would show there.
  AdoptScale(host.scale_, host.originX_ + left, host.originY_ + top);
  left = host.DeviceX(left);
  top = host.DeviceY(top);
  // Only an unplaced host other than itself, with the whole non-empty surface inside it, is
  // accepted. A 20-wide surface at device 85 on a 100-wide host fails, since 105 > 100.
  const bool fits = &host != this && !host.IsPlaced() && width_ > 0 && height_ > 0 && left >= 0 &&
                    top >= 0 && int64_t{left} + width_ <= host.width_ &&
                    int64_t{top} + height_ <= host.height_;
  if (!fits) {
    // The old host may be gone: start afresh rather than read its pixels.
    if (IsPlaced()) {
      stride_ = width_;
      pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), Black);
      base_ = pixels_.data();
    }
    return;
  }
  // Own memory is released; base_ now points at host row top, column left.
  pixels_ = {};
  stride_ = host.stride_;
  base_ = host.base_ + static_cast<size_t>(top) * static_cast<size_t>(host.stride_) +
          static_cast<size_t>(left);
  changed_ = {};
}

Surface Surface::RegionOf(Surface& host, const PixelRect& region) {
  Surface view;
  // A region that is empty or reaches past the host gives an empty view.
  if (region.Empty() || region.left < 0 || region.top < 0 || region.right > host.width_ ||
      region.bottom > host.height_) {
    return view;
  }
  view.width_ = region.right - region.left;
  view.height_ = region.bottom - region.top;
  view.logicalWidth_ = view.width_;
  view.logicalHeight_ = view.height_;
  if (host.scale_ != 1.0) {
    // The host's logical coordinates, the region's pixels shifted to its corner.
    view.logicalWidth_ = host.logicalWidth_;
    view.logicalHeight_ = host.logicalHeight_;
    view.scale_ = host.scale_;
    view.lineWidth_ = host.lineWidth_;
    view.originX_ = host.originX_;
    view.originY_ = host.originY_;
    // Adding region's corner to the shift makes host logical x land view-relative: at scale 2 with
    // a region at device column 40, logical 25 maps to 50 - 40 = 10.
    view.shiftX_ = host.shiftX_ + region.left;
    view.shiftY_ = host.shiftY_ + region.top;
  }
  view.stride_ = host.stride_;
  view.base_ = host.base_ + static_cast<size_t>(region.top) * static_cast<size_t>(host.stride_) +
               static_cast<size_t>(region.left);
  return view;
}

bool Surface::Shows(int32_t x, int32_t y, const Surface& source) const {
  return ShowsAt(DeviceX(x), DeviceY(y), source);
}

bool Surface::ShowsAt(int32_t x, int32_t y, const Surface& source) const {
  // Only the start address and stride are compared, not the sizes.
  return x >= 0 && y >= 0 && source.stride_ == stride_ &&
         source.base_ == base_ + static_cast<ptrdiff_t>(y) * stride_ + x;
}

bool Surface::Overlaps(const Surface& source) const {
  if (width_ == 0 || height_ == 0 || source.width_ == 0 || source.height_ == 0) {
    return false;
  }
  // These are address spans from first pixel to one past the last row's end. A placed surface's
  // span includes host pixels between its rows, so it can overlap without sharing a pixel.
  const auto begin = reinterpret_cast<uintptr_t>(base_);
  const auto end = reinterpret_cast<uintptr_t>(
      base_ + static_cast<size_t>(height_ - 1) * static_cast<size_t>(stride_) +
      static_cast<size_t>(width_));
  const auto sourceBegin = reinterpret_cast<uintptr_t>(source.base_);
  const auto sourceEnd = reinterpret_cast<uintptr_t>(
      source.base_ + static_cast<size_t>(source.height_ - 1) * static_cast<size_t>(source.stride_) +
      static_cast<size_t>(source.width_));
  return sourceBegin < end && begin < sourceEnd;
}

}  // namespace vscope
