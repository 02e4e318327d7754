#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "display/Surface.h"
#include "display/TextPainter.h"
#include "state/Rounding.h"

// The drawing calls of a surface whose scale is not 1: logical coordinates in, device pixels
// out, by the rules in Surface.h.

namespace vscope {
namespace {

// Far beyond any surface, yet small enough that a scaled coordinate keeps well inside 32 bits.
constexpr int64_t kFarLogical = int64_t{1} << 27;
constexpr double kMostScale = 8.0;

}  // namespace

void Surface::LineTo(int32_t x, int32_t y) {
  if (scale_ != 1.0) {
    ScaledLineTo(x, y);
    return;
  }
  PixelLineTo(x, y);
}

void Surface::SetScale(double scale) {
  AdoptScale(scale, originX_, originY_);
}

void Surface::AdoptScale(double scale, int32_t originX, int32_t originY) {
  if (!std::isfinite(scale) || scale < 1.0) {
    scale = 1.0;
  }
  scale = std::min(scale, kMostScale);
  if (scale == 1.0) {
    originX = 0;
    originY = 0;
  }
  if (scale == scale_ && originX == originX_ && originY == originY_) {
    return;
  }
  scale_ = scale;
  lineWidth_ = std::max(1, nearest(scale));
  originX_ = originX;
  originY_ = originY;
  shiftX_ = scale == 1.0 ? 0 : DeviceEdge(0, originX, 0);
  shiftY_ = scale == 1.0 ? 0 : DeviceEdge(0, originY, 0);
  penDevice_ = {};
  Resize(logicalWidth_, logicalHeight_);
}

int32_t Surface::DeviceEdge(int64_t x, int32_t origin, int32_t shift) const {
  const int64_t v = std::clamp<int64_t>(origin + x, -kFarLogical, kFarLogical);
  const double exact = static_cast<double>(v) * scale_;
  int32_t edge = nearest(exact);
  // Halves go up, as Qt rounds a widget's size to device pixels: the window surface then fills
  // exactly the pixels the screen has for it.
  if (edge - exact == -0.5) {
    ++edge;
  }
  return edge - shift;
}

int32_t Surface::DeviceSpan(int32_t origin, int32_t size) const {
  return DeviceEdge(size, origin, DeviceEdge(0, origin, 0));
}

PixelRect Surface::LogicalCover(const PixelRect& device) const {
  if (scale_ == 1.0) {
    return device;
  }
  // The edges from their nearest logical ones, moved out until they hold the device edges.
  PixelRect cover{nearest(device.left / scale_), nearest(device.top / scale_),
                  nearest(device.right / scale_), nearest(device.bottom / scale_)};
  while (DeviceX(cover.left) > device.left) {
    --cover.left;
  }
  while (DeviceY(cover.top) > device.top) {
    --cover.top;
  }
  while (DeviceX(cover.right) < device.right) {
    ++cover.right;
  }
  while (DeviceY(cover.bottom) < device.bottom) {
    ++cover.bottom;
  }
  return cover;
}

// A solid line is the plain pixel line between the device points of its ends, repeated
// LineWidth() times one pixel further along its minor axis: as wide at every point. A trace
// goes on from where its last segment ended, so that point's device position is kept.
void Surface::ScaledLineTo(int32_t x, int32_t y) {
  const int32_t x0 = penX_;
  const int32_t y0 = penY_;
  if (x0 == x && y0 == y) {
    return;
  }
  if (penStyle_ == PenStyle::Dotted) {
    ScaledDottedLine(x0, y0, x, y);
  } else {
    const bool kept = penDevice_.kept && penDevice_.x == x0 && penDevice_.y == y0;
    const int32_t fromX = kept ? penDevice_.deviceX : DeviceX(x0);
    const int32_t fromY = kept ? penDevice_.deviceY : DeviceY(y0);
    const int32_t toX = DeviceX(x);
    const int32_t toY = DeviceY(y);
    if (!ThickLineInside(fromX, fromY, toX, toY)) {
      const bool xMajor = std::abs(int64_t{toX} - fromX) >= std::abs(int64_t{toY} - fromY);
      for (int32_t j = 0; j < lineWidth_; ++j) {
        const int32_t acrossX = xMajor ? 0 : j;
        const int32_t acrossY = xMajor ? j : 0;
        penX_ = fromX + acrossX;
        penY_ = fromY + acrossY;
        PixelLineTo(toX + acrossX, toY + acrossY);
      }
    }
    penDevice_ = {true, x, y, toX, toY};
  }
  penX_ = x;
  penY_ = y;
}

// The common case of a trace: every copy of the line lies on the surface, so one walk writes
// the pixels across at each step, by the same steps as the plain line.
bool Surface::ThickLineInside(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t w = lineWidth_;
  if (std::min(x0, x1) < 0 || std::min(y0, y1) < 0 || std::max(x0, x1) + w > width_ ||
      std::max(y0, y1) + w > height_) {
    return false;
  }
  const int32_t dx = x1 - x0;
  const int32_t dy = y1 - y0;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const PixelRect box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + (xMajor ? 1 : w),
                      std::max(y0, y1) + (xMajor ? w : 1)};
  changed_.box = changed_.box.Empty() ? box : Union(changed_.box, box);
  changed_.partsCover = false;
  const int32_t da = xMajor ? dx : dy;
  const int32_t db = xMajor ? dy : dx;
  const int32_t n = std::abs(da);
  const ptrdiff_t stride = stride_;
  const ptrdiff_t strideA = (da > 0 ? 1 : -1) * (xMajor ? 1 : stride);
  const ptrdiff_t strideB = (db > 0 ? 1 : -1) * (xMajor ? stride : 1);
  const ptrdiff_t across = xMajor ? stride : 1;
  const int32_t twoN = 2 * n;
  const int32_t twoM = 2 * std::abs(db);
  int32_t error = n - (db > 0 ? 1 : 0);
  uint32_t* pixel = base_ + static_cast<ptrdiff_t>(y0) * stride + x0;
  const Rgb pen = penColor_;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < w; ++j) {
      pixel[j * across] = pen;
    }
    pixel += strideA;
    error += twoM;
    if (error >= twoN) {
      error -= twoN;
      pixel += strideB;
    }
  }
  return true;
}

// The logical line's pixels, by the same rule as a line at scale 1, in runs of one phase on one
// minor coordinate; each run covers its pixels' device cells along the line and LineWidth()
// pixels across it. Only the pixels whose cells can reach the surface are visited, so the grid
// lines that pass by a small region cost next to nothing.
void Surface::ScaledDottedLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int64_t dx = int64_t{x1} - x0;
  const int64_t dy = int64_t{y1} - y0;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int64_t a0 = xMajor ? x0 : y0;
  const int64_t b0 = xMajor ? y0 : x0;
  const int64_t da = xMajor ? dx : dy;
  const int64_t db = xMajor ? dy : dx;
  const int64_t stepA = da > 0 ? 1 : -1;
  const int64_t stepB = db > 0 ? 1 : -1;
  const int64_t n = std::abs(da);
  const int64_t m = std::abs(db);
  const int64_t bias = db > 0 ? 1 : 0;
  const int32_t origin = xMajor ? originX_ : originY_;
  const int32_t shift = xMajor ? shiftX_ : shiftY_;
  const int32_t originB = xMajor ? originY_ : originX_;
  const int32_t shiftB = xMajor ? shiftY_ : shiftX_;
  const int64_t limitA = xMajor ? width_ : height_;
  if (m == 0) {
    const int64_t across = DeviceEdge(b0, originB, shiftB);
    if (across + lineWidth_ <= 0 || across >= (xMajor ? height_ : width_)) {
      return;
    }
  }
  // The logical coordinates whose device cells meet 0..limitA, give or take one.
  const int64_t lo = nearest(shift / scale_) - int64_t{origin} - 1;
  const int64_t hi = nearest(static_cast<double>(limitA + shift) / scale_) - int64_t{origin} + 1;
  int64_t first = 0;
  int64_t last = n - 1;
  if (stepA > 0) {
    first = std::max(first, lo - a0);
    last = std::min(last, hi - a0);
  } else {
    first = std::max(first, a0 - hi);
    last = std::min(last, a0 - lo);
  }
  const bool gaps = brushStyle_ == BrushStyle::Solid;
  // Pixels lo..hi of the logical line at minor coordinate b, on or off.
  const auto fill = [&](int64_t from, int64_t to, int64_t b, bool on) {
    const int64_t along0 = DeviceEdge(std::min(from, to), origin, shift);
    const int64_t along1 = DeviceEdge(std::max(from, to) + 1, origin, shift);
    const int64_t across0 = DeviceEdge(b, originB, shiftB);
    const int64_t across1 = across0 + lineWidth_;
    const Rgb colour = on ? penColor_ : brushColor_;
    if (xMajor) {
      FillClipped(along0, across0, along1, across1, colour);
    } else {
      FillClipped(across0, along0, across1, along1, colour);
    }
  };
  if (m == 0) {
    // Straight along an axis, as every grid line: one fill a run of three.
    for (int64_t i = first; i <= last;) {
      const int64_t end = std::min(last, i - i % 3 + 2);
      const bool on = i % 6 < 3;
      if (on || gaps) {
        fill(a0 + stepA * i, a0 + stepA * end, b0, on);
      }
      i = end + 1;
    }
    return;
  }
  bool open = false;
  int64_t runFrom = 0, runTo = 0, runB = 0;
  bool runOn = false;
  for (int64_t i = first; i <= last; ++i) {
    const bool on = i % 6 < 3;
    if (!on && !gaps) {
      continue;
    }
    const int64_t a = a0 + stepA * i;
    const int64_t b = b0 + stepB * ((2 * i * m + n - bias) / (2 * n));
    if (open && runOn == on && runB == b && a == runTo + stepA) {
      runTo = a;
      continue;
    }
    if (open) {
      fill(runFrom, runTo, runB, runOn);
    }
    runFrom = runTo = a;
    runB = b;
    runOn = on;
    open = true;
  }
  if (open) {
    fill(runFrom, runTo, runB, runOn);
  }
}

void Surface::ScaledRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t l = DeviceX(std::min(x1, x2));
  const int64_t r = DeviceX(std::max(x1, x2));
  const int64_t t = DeviceY(std::min(y1, y2));
  const int64_t b = DeviceY(std::max(y1, y2));
  if (l == r || t == b) {
    return;
  }
  const int64_t w = lineWidth_;
  if (brushStyle_ == BrushStyle::Solid) {
    FillClipped(l + w, t + w, r - w, b - w, brushColor_);
  }
  FillClipped(l, t, r, std::min(t + w, b), penColor_);
  FillClipped(l, std::max(b - w, t), r, b, penColor_);
  FillClipped(l, t, std::min(l + w, r), b, penColor_);
  FillClipped(std::max(r - w, l), t, r, b, penColor_);
}

void Surface::ScaledTextOut(int32_t x, int32_t y, std::string_view text) {
  const int32_t left = DeviceX(x);
  const int32_t top = DeviceY(y);
  const TextExtent extent = textPainter_->MeasureAt(scale_, text);
  const int64_t right = int64_t{left} + extent.width;
  const int64_t bottom = int64_t{top} + extent.height;
  if (brushStyle_ == BrushStyle::Solid) {
    FillClipped(left, top, right, bottom, brushColor_);
  }
  textPainter_->DrawTextAt(scale_, *this, left, top, text, fontColor_);
  NoteChanged(left, top, right, bottom);
}

}  // namespace vscope
