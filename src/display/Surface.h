#pragma once

// A raster drawing surface: the main window's client area and the two plot bitmaps are all
// surfaces. Pixels are 0x00RRGGBB words, row after row (BytesPerLine apart), so a toolkit image
// in a 32-bit RGB format can wrap the memory without copying.
//
// A surface owns its pixels, or, once placed on another surface (PlaceOn), draws straight into
// that surface's pixels within its region: a plot bitmap placed where it is shown needs no copy
// to get there, and copying it onto that very region changes nothing.
//
// Pixel rules:
// - Rectangle(x1, y1, x2, y2) covers columns x1..x2-1 and rows y1..y2-1: the one-pixel outline
//   in the pen colour (always solid), the inside in the brush colour, no inside with a clear
//   brush.
// - LineTo never draws its end pixel; a line to the current pen position draws nothing.
//   The line steps one pixel at a time along its longer axis (x when |dx| >= |dy|). On that
//   axis pixel i of the line sits at start + i; on the other axis it takes the pixel nearest
//   the exact line, and where the exact line passes midway between two pixels, the upper one
//   (the left one for a steep line). The rule depends only on the geometric line, so a line
//   from a to b and one from b to a cover the same pixels apart from their left-out ends.
// - A dotted pen draws pixels 0..2 of a line, leaves 3..5, draws 6..8 and so on, counted from
//   the line's start; the gaps take the brush colour, or stay untouched with a clear brush.
// - Setting a brush colour makes the brush solid. TextOut with a solid brush first fills the
//   text's cell with the brush colour; with a clear brush it draws the glyphs only.
// - Whatever falls outside the surface is clipped silently.

#include <cstdint>
#include <string_view>
#include <vector>

#include "display/Colors.h"
#include "display/PixelParts.h"

namespace vscope {

class TextPainter;

enum class PenStyle { Solid, Dotted };
enum class BrushStyle { Solid, Clear };

class Surface {
 public:
  Surface() = default;  // 0 x 0
  Surface(int32_t width, int32_t height);
  // A copy owns its pixels, also when the original is placed on another surface.
  Surface(const Surface& other);
  Surface& operator=(const Surface& other);
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&& other) noexcept;
  ~Surface() = default;

  // A new size leaves the pixels black and the surface owning them again; the same size keeps
  // them. Sizes below 0 count as 0. The pen, brush, font and pen position stay as they are.
  void Resize(int32_t width, int32_t height);
  // From now on this surface's pixels are those of `host` from (left, top) on, at this
  // surface's size; they are whatever the host shows there. Where that region does not lie
  // wholly on the host, the surface keeps its own pixels. The host must keep its size (a
  // Resize of the host ends the arrangement: place again before drawing) and outlive the
  // placement; Resize or assign this surface to end it.
  void PlaceOn(Surface& host, int32_t left, int32_t top);
  // A surface on `region` of host's pixels, drawing straight into them like a placed one, also
  // where the host is itself placed; 0 x 0 where the region does not lie wholly on the host.
  // For a short while, during which the host keeps its size.
  static Surface RegionOf(Surface& host, const PixelRect& region);
  // Whether `source` drawn with its top-left pixel on (x, y) would land on its own pixels: a
  // bitmap placed on that very region.
  bool Shows(int32_t x, int32_t y, const Surface& source) const;
  bool IsPlaced() const { return base_ != pixels_.data(); }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint32_t* Bits() { return base_; }
  const uint32_t* Bits() const { return base_; }
  int32_t BytesPerLine() const { return stride_ * 4; }

  Rgb Pixel(int32_t x, int32_t y) const;  // black outside the surface
  void SetPixel(int32_t x, int32_t y, Rgb colour);

  void SetPenColor(Rgb colour) { penColor_ = colour; }
  Rgb PenColor() const { return penColor_; }
  void SetPenStyle(PenStyle style) { penStyle_ = style; }
  PenStyle GetPenStyle() const { return penStyle_; }
  void SetBrushColor(Rgb colour);
  Rgb BrushColor() const { return brushColor_; }
  void SetBrushStyle(BrushStyle style) { brushStyle_ = style; }
  BrushStyle GetBrushStyle() const { return brushStyle_; }
  void SetFontColor(Rgb colour) { fontColor_ = colour; }
  Rgb FontColor() const { return fontColor_; }
  // Not owned; without one, text output draws nothing.
  void SetTextPainter(TextPainter* painter) { textPainter_ = painter; }

  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  int32_t PenX() const { return penX_; }
  int32_t PenY() const { return penY_; }
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void TextOut(int32_t x, int32_t y, std::string_view text);
  // Copies every pixel of source with its top-left pixel on (x, y).
  void Draw(int32_t x, int32_t y, const Surface& source);

  // The bounding box of the pixels changed since the last call (possibly a little more),
  // so a window can show just that part. Empty when nothing was drawn.
  PixelRect TakeChanged();
  // The same changes as a few rectangles, which may cover less than their bounding box; both
  // calls start the next record.
  PixelParts TakeChangedParts();
  // Records `r` as changed: for pixels of this surface that a surface placed on it changed.
  void MarkChanged(const PixelRect& r) { NoteChanged(r.left, r.top, r.right, r.bottom); }

 private:
  // Both clip to the surface, so any 64-bit edges are fine.
  void FillClipped(int64_t left, int64_t top, int64_t right, int64_t bottom, Rgb colour);
  bool OnSurface(int32_t x, int32_t y) const {
    return static_cast<uint32_t>(x) < static_cast<uint32_t>(width_) &&
           static_cast<uint32_t>(y) < static_cast<uint32_t>(height_);
  }
  // LineTo from an on-surface pen position to an on-surface point.
  void LineInside(int32_t x1, int32_t y1);
  void NoteChanged(int64_t left, int64_t top, int64_t right, int64_t bottom);

  // Whether source's pixels share memory with this surface's.
  bool Overlaps(const Surface& source) const;

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t stride_ = 0;  // pixels from one row to the next
  std::vector<uint32_t> pixels_;
  uint32_t* base_ = nullptr;  // pixels_.data(), or the host's pixels when placed
  Rgb penColor_ = Black;
  PenStyle penStyle_ = PenStyle::Solid;
  Rgb brushColor_ = White;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  Rgb fontColor_ = Black;
  TextPainter* textPainter_ = nullptr;
  int32_t penX_ = 0;
  int32_t penY_ = 0;
  // What changed since the last take: the bounding box always, and the parts as long as every
  // change went through NoteChanged (a line walk only widens the box).
  struct Changes {
    PixelRect box;
    PixelParts parts;
    bool partsCover = true;
  };
  Changes changed_;
};

}  // namespace vscope
