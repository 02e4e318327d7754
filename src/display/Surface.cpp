#include "display/Surface.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <emmintrin.h>

#include "display/TextPainter.h"

namespace vscope {
namespace {

// A rectangle clipped to a surface of the given size, in 64-bit so that callers may pass any
// 32-bit coordinates and offsets without overflow.
struct Clipped {
  int64_t left, top, right, bottom;
  bool Empty() const { return right <= left || bottom <= top; }
};

Clipped ClipTo(int64_t left, int64_t top, int64_t right, int64_t bottom, int32_t width,
               int32_t height) {
  return {std::max<int64_t>(left, 0), std::max<int64_t>(top, 0), std::min<int64_t>(right, width),
          std::min<int64_t>(bottom, height)};
}

// The state of a line walk from its first visible major position: the pixel index, the
// minor coordinate with its limit, the strides of a major and of a minor step, and the
// Bresenham error with its increments.
struct LineWalk {
  int64_t index;
  int64_t b;
  int64_t limitB;
  int64_t strideA;
  int64_t strideB;
  int64_t stepB;
  int64_t error;
  int64_t twoN;
  int64_t twoM;
  int64_t count;
};

// Calls plot(pixel, phase) for the pixels 0..count-1 of the walk whose minor coordinate lies
// on the surface, phase being (firstPhase + i) mod 6, the place of pixel i in a dotted pen's
// pattern.
template <typename Plot>
inline void WalkLine(uint32_t* bits, LineWalk walk, int32_t firstPhase, Plot plot) {
  int32_t phase = firstPhase;
  for (int64_t i = 0; i < walk.count; ++i) {
    if (walk.b >= 0 && walk.b < walk.limitB) {
      plot(bits[walk.index], phase);
    }
    phase = phase == 5 ? 0 : phase + 1;
    walk.index += walk.strideA;
    walk.error += walk.twoM;
    if (walk.error >= walk.twoN) {
      walk.error -= walk.twoN;
      walk.b += walk.stepB;
      walk.index += walk.strideB;
    }
  }
}

// count pixels of one colour from `to` on. The compiler leaves a plain fill loop at one pixel a
// store; four at a time it runs at the speed of the memory.
void FillPixels(uint32_t* to, size_t count, Rgb colour) {
  const __m128i four = _mm_set1_epi32(static_cast<int32_t>(colour));
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 4), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 12), four);
  }
  for (; i + 4 <= count; i += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), four);
  }
  for (; i < count; ++i) {
    to[i] = colour;
  }
}

// A line walk that needs no clipping: the first pixel, the strides of a major and of a minor
// step, the Bresenham error with its increments, and the pixel count.
struct InsideWalk {
  uint32_t* pixel;
  ptrdiff_t strideA;
  ptrdiff_t strideB;
  int32_t error;
  int32_t twoN;
  int32_t twoM;
  int32_t count;
};

// Calls plot(pixel, phase) for every pixel of the walk, phase being its place in a dotted
// pen's pattern of six.
template <typename Plot>
inline void WalkInside(InsideWalk walk, Plot plot) {
  int32_t phase = 0;
  for (int32_t i = 0; i < walk.count; ++i) {
    plot(*walk.pixel, phase);
    phase = phase == 5 ? 0 : phase + 1;
    walk.pixel += walk.strideA;
    walk.error += walk.twoM;
    if (walk.error >= walk.twoN) {
      walk.error -= walk.twoN;
      walk.pixel += walk.strideB;
    }
  }
}

}  // namespace

Rgb Surface::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    return Black;
  }
  return base_[static_cast<size_t>(y) * static_cast<size_t>(stride_) + static_cast<size_t>(x)];
}

void Surface::SetPixel(int32_t x, int32_t y, Rgb colour) {
  FillClipped(x, y, int64_t{x} + 1, int64_t{y} + 1, colour);
}

void Surface::SetBrushColor(Rgb colour) {
  brushColor_ = colour;
  brushStyle_ = BrushStyle::Solid;
}

void Surface::MoveTo(int32_t x, int32_t y) {
  penX_ = x;
  penY_ = y;
}

// The common case of a trace or a grid line: both ends lie on the surface, so no pixel needs
// clipping and the changed area needs no clipping either. The same walk as the general case,
// started at its first pixel, so the dotted pattern starts there too.
inline void Surface::LineInside(int32_t x1, int32_t y1) {
  const int32_t x0 = penX_;
  const int32_t y0 = penY_;
  penX_ = x1;
  penY_ = y1;
  if (x0 == x1 && y0 == y1) {
    return;
  }
  const PixelRect box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1,
                      std::max(y0, y1) + 1};
  PixelRect& changed = changed_.box;
  changed =
      changed.Empty()
          ? box
          : PixelRect{std::min(changed.left, box.left), std::min(changed.top, box.top),
                      std::max(changed.right, box.right), std::max(changed.bottom, box.bottom)};
  changed_.partsCover = false;
  const int32_t dx = x1 - x0;
  const int32_t dy = y1 - y0;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int32_t da = xMajor ? dx : dy;
  const int32_t db = xMajor ? dy : dx;
  const int32_t n = std::abs(da);
  const ptrdiff_t w = stride_;
  const InsideWalk walk{base_ + static_cast<ptrdiff_t>(y0) * w + x0,
                        (da > 0 ? 1 : -1) * (xMajor ? 1 : w),
                        (db > 0 ? 1 : -1) * (xMajor ? w : 1),
                        n - (db > 0 ? 1 : 0),
                        2 * n,
                        2 * std::abs(db),
                        n};
  const Rgb pen = penColor_;
  if (penStyle_ == PenStyle::Solid) {
    WalkInside(walk, [pen](uint32_t& pixel, int32_t) { pixel = pen; });
  } else if (brushStyle_ == BrushStyle::Solid) {
    const Rgb gap = brushColor_;
    WalkInside(walk, [pen, gap](uint32_t& pixel, int32_t phase) { pixel = phase < 3 ? pen : gap; });
  } else {
    WalkInside(walk, [pen](uint32_t& pixel, int32_t phase) {
      if (phase < 3) {
        pixel = pen;
      }
    });
  }
}

void Surface::PixelLineTo(int32_t x, int32_t y) {
  if (OnSurface(penX_, penY_) && OnSurface(x, y)) {
    LineInside(x, y);
    return;
  }
  const int64_t x0 = penX_;
  const int64_t y0 = penY_;
  penX_ = x;
  penY_ = y;
  const int64_t dx = int64_t{x} - x0;
  const int64_t dy = int64_t{y} - y0;
  if (dx == 0 && dy == 0) {
    return;
  }
  NoteChanged(std::min<int64_t>(x0, x), std::min<int64_t>(y0, y), std::max<int64_t>(x0, x) + 1,
              std::max<int64_t>(y0, y) + 1);

  // Walk along the major axis a; b is the minor axis.
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int64_t a0 = xMajor ? x0 : y0;
  const int64_t b0 = xMajor ? y0 : x0;
  const int64_t da = xMajor ? dx : dy;
  const int64_t db = xMajor ? dy : dx;
  const int64_t limitA = xMajor ? width_ : height_;
  const int64_t limitB = xMajor ? height_ : width_;
  const int64_t stepA = da > 0 ? 1 : -1;
  const int64_t stepB = db > 0 ? 1 : -1;
  const int64_t n = std::abs(da);  // pixels drawn before clipping, end pixel left out
  const int64_t m = std::abs(db);

  // Only the pixels whose major coordinate lies on the surface are visited, so a long line
  // far outside costs nothing.
  int64_t first = 0;
  int64_t last = n - 1;
  if (stepA > 0) {
    first = std::max(first, -a0);
    last = std::min(last, limitA - 1 - a0);
  } else {
    first = std::max(first, a0 - (limitA - 1));
    last = std::min(last, a0);
  }
  if (first > last) {
    return;
  }

  // Minor offset of pixel i: floor((2im + n - bias) / 2n), the rounded i * m / n; bias 1 sends
  // exact halves towards the smaller coordinate when the line runs towards larger ones.
  // i * m < 2^64 always, so split it into quotient and remainder by n first.
  // Most lines start on the surface (first = 0), where this is simply n - bias, below 2n.
  const int64_t bias = db > 0 ? 1 : 0;
  const int64_t twoN = 2 * n;
  const int64_t twoM = 2 * m;
  int64_t error = n - bias;
  int64_t minorOffset = 0;
  if (first > 0) {
    const uint64_t im = static_cast<uint64_t>(first) * static_cast<uint64_t>(m);
    const uint64_t un = static_cast<uint64_t>(n);
    const int64_t head = 2 * static_cast<int64_t>(im % un) + n - bias;
    minorOffset = static_cast<int64_t>(im / un) + head / twoN;
    error = head % twoN;
  }
  const int64_t a = a0 + stepA * first;
  const int64_t b = b0 + stepB * minorOffset;

  // The pixel index follows a and b by strides, so the loop never multiplies.
  const int64_t w = stride_;
  const LineWalk walk{xMajor ? b * w + a : a * w + b,
                      b,
                      limitB,
                      xMajor ? stepA : stepA * w,
                      xMajor ? stepB * w : stepB,
                      stepB,
                      error,
                      twoN,
                      twoM,
                      last - first + 1};
  const Rgb pen = penColor_;
  const auto firstPhase = static_cast<int32_t>(first % 6);
  if (penStyle_ == PenStyle::Solid) {
    WalkLine(base_, walk, firstPhase, [pen](uint32_t& pixel, int32_t) { pixel = pen; });
  } else if (brushStyle_ == BrushStyle::Solid) {
    const Rgb gap = brushColor_;
    WalkLine(base_, walk, firstPhase,
             [pen, gap](uint32_t& pixel, int32_t phase) { pixel = phase < 3 ? pen : gap; });
  } else {
    WalkLine(base_, walk, firstPhase, [pen](uint32_t& pixel, int32_t phase) {
      if (phase < 3) {
        pixel = pen;
      }
    });
  }
}

void Surface::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (scale_ != 1.0) {
    ScaledRectangle(x1, y1, x2, y2);
    return;
  }
  const int64_t l = std::min(x1, x2);
  const int64_t r = std::max(x1, x2);
  const int64_t t = std::min(y1, y2);
  const int64_t b = std::max(y1, y2);
  if (l == r || t == b) {
    return;
  }
  if (brushStyle_ == BrushStyle::Solid) {
    FillClipped(l + 1, t + 1, r - 1, b - 1, brushColor_);
  }
  FillClipped(l, t, r, t + 1, penColor_);
  FillClipped(l, b - 1, r, b, penColor_);
  FillClipped(l, t, l + 1, b, penColor_);
  FillClipped(r - 1, t, r, b, penColor_);
}

void Surface::Fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Rgb colour) {
  FillClipped(DeviceX(std::min(x1, x2)), DeviceY(std::min(y1, y2)), DeviceX(std::max(x1, x2)),
              DeviceY(std::max(y1, y2)), colour);
}

void Surface::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (textPainter_ == nullptr || text.empty()) {
    return;
  }
  if (scale_ != 1.0) {
    ScaledTextOut(x, y, text);
    return;
  }
  const TextExtent extent = textPainter_->Measure(text);
  const int64_t right = int64_t{x} + extent.width;
  const int64_t bottom = int64_t{y} + extent.height;
  if (brushStyle_ == BrushStyle::Solid) {
    FillClipped(x, y, right, bottom, brushColor_);
  }
  textPainter_->DrawText(*this, x, y, text, fontColor_);
  NoteChanged(x, y, right, bottom);
}

void Surface::Draw(int32_t x, int32_t y, const Surface& source) {
  x = DeviceX(x);
  y = DeviceY(y);
  const Clipped target =
      ClipTo(x, y, int64_t{x} + source.width_, int64_t{y} + source.height_, width_, height_);
  if (target.Empty()) {
    return;
  }
  // A bitmap placed on this very region already shows its pixels here.
  if (!ShowsAt(x, y, source)) {
    // Pixels that share memory with this surface (itself, or a bitmap placed elsewhere on it)
    // are copied from a snapshot, so no row is read after it was overwritten.
    const Surface copy = Overlaps(source) ? Surface(source) : Surface();
    const Surface& from = Overlaps(source) ? copy : source;
    const auto columns = static_cast<size_t>(target.right - target.left);
    for (int64_t row = target.top; row < target.bottom; ++row) {
      const size_t at = static_cast<size_t>(row - y) * static_cast<size_t>(from.stride_) +
                        static_cast<size_t>(target.left - x);
      const size_t to = static_cast<size_t>(row) * static_cast<size_t>(stride_) +
                        static_cast<size_t>(target.left);
      std::memcpy(base_ + to, from.base_ + at, columns * sizeof(uint32_t));
    }
  }
  NoteChanged(target.left, target.top, target.right, target.bottom);
}

PixelRect Surface::TakeChanged() {
  const PixelRect taken = changed_.box;
  changed_ = {};
  return taken;
}

PixelParts Surface::TakeChangedParts() {
  PixelParts taken = changed_.parts;
  if (!changed_.partsCover) {
    taken = {};
    taken.Add(changed_.box);
  }
  changed_ = {};
  return taken;
}

void Surface::FillClipped(int64_t left, int64_t top, int64_t right, int64_t bottom, Rgb colour) {
  const Clipped c = ClipTo(left, top, right, bottom, width_, height_);
  if (c.Empty()) {
    return;
  }
  // Rows that span the whole surface are one run of memory, filled in one go; filling only
  // writes, where copying rows from a first one would read them as well.
  const auto columns = static_cast<size_t>(c.right - c.left);
  const auto rows = static_cast<size_t>(c.bottom - c.top);
  uint32_t* const first = base_ + static_cast<size_t>(c.top) * static_cast<size_t>(stride_) +
                          static_cast<size_t>(c.left);
  if (columns == static_cast<size_t>(stride_)) {
    FillPixels(first, columns * rows, colour);
  } else {
    for (size_t row = 0; row < rows; ++row) {
      FillPixels(first + row * static_cast<size_t>(stride_), columns, colour);
    }
  }
  NoteChanged(c.left, c.top, c.right, c.bottom);
}

void Surface::NoteChanged(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  const Clipped c = ClipTo(left, top, right, bottom, width_, height_);
  if (c.Empty()) {
    return;
  }
  // Clipped to the surface, so every edge fits 32 bits.
  const PixelRect r{static_cast<int32_t>(c.left), static_cast<int32_t>(c.top),
                    static_cast<int32_t>(c.right), static_cast<int32_t>(c.bottom)};
  changed_.box = changed_.box.Empty() ? r : Union(changed_.box, r);
  changed_.parts.Add(r);
}

}  // namespace vscope
