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
//
// A surface may have a scale s other than 1 (a screen at 150 % or 200 %): the drawing calls
// then take logical coordinates, the picture at 100 %, and write device pixels, so that the
// picture is the 100 % one made with the screen's pixels rather than blown up. The rules:
// - Logical edge x lies on device edge round((origin + x) * s) - shift, halves rounded up
//   (origin and shift are 0 but for a placed bitmap or a region): a logical pixel is
//   the device cells between its two edges (1 or 2 wide at 150 %), and a rectangle, a fill or
//   a copy lands between the device edges of its logical edges.
// - Every line and outline is LineWidth() = max(1, nearest(s)) device pixels wide along its
//   whole length: a solid line runs between the device points of its ends (end pixel left out),
//   LineWidth() pixels across from there towards larger coordinates; a rectangle's outline lies
//   inside its device edges. A dotted pen keeps 3 logical pixels on and 3 off, each run covering
//   the device cells of its logical pixels.
// - Text is drawn by the text painter at the device resolution, its cell's top-left corner on
//   the device point of the logical one.
// At scale 1 none of this runs: every call takes the plain pixel path.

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
  // The size is logical; the pixels are as many as its device edges enclose.
  void Resize(int32_t width, int32_t height);
  // The device pixels per logical pixel, kept at the logical size (the pixels go black when
  // their number changes). Below 1 or not finite counts as 1, above 8 as 8. A placed surface
  // takes its host's.
  void SetScale(double scale);
  double Scale() const { return scale_; }
  // The device edge of logical edge x (or y); x itself at scale 1.
  int32_t DeviceX(int32_t x) const { return scale_ == 1.0 ? x : DeviceEdge(x, originX_, shiftX_); }
  int32_t DeviceY(int32_t y) const { return scale_ == 1.0 ? y : DeviceEdge(y, originY_, shiftY_); }
  // The smallest logical rectangle whose device pixels hold `device`.
  PixelRect LogicalCover(const PixelRect& device) const;
  // Device pixels across every line and outline.
  int32_t LineWidth() const { return lineWidth_; }
  int32_t LogicalWidth() const { return logicalWidth_; }
  int32_t LogicalHeight() const { return logicalHeight_; }
  // From now on this surface's pixels are those of `host` from (left, top) on (logical, as its
  // size; the surface takes the host's scale, its logical pixels lying on the host's), at this
  // surface's size; they are whatever the host shows there. Where that region does not lie
  // wholly on the host, the surface keeps its own pixels. The host must keep its size (a
  // Resize of the host ends the arrangement: place again before drawing) and outlive the
  // placement; Resize or assign this surface to end it.
  void PlaceOn(Surface& host, int32_t left, int32_t top);
  // A surface on `region` of host's pixels, drawing straight into them like a placed one, also
  // where the host is itself placed; 0 x 0 where the region does not lie wholly on the host.
  // For a short while, during which the host keeps its size. The region is in device pixels;
  // at a scale other than 1 the view draws in the host's own logical coordinates, clipped to
  // the region.
  static Surface RegionOf(Surface& host, const PixelRect& region);
  // Fills every pixel with one colour.
  void FillAll(Rgb colour) { FillClipped(0, 0, width_, height_, colour); }
  // Fills logical columns x1..x2-1 and rows y1..y2-1 (either pair in any order) with one colour,
  // leaving pen and brush as they are. At a scale it covers the device cells between the edges,
  // so fills of neighbouring logical pixels meet without a gap or an overlap, where lines
  // LineWidth() wide would leave one or the other wherever cells differ in width.
  void Fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Rgb colour);
  // Whether `source` drawn with its top-left pixel on logical (x, y) would land on its own
  // pixels: a bitmap placed on that very region.
  bool Shows(int32_t x, int32_t y, const Surface& source) const;
  bool IsPlaced() const { return base_ != pixels_.data(); }
  // The size in device pixels, the size of the pixel rows.
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint32_t* Bits() { return base_; }
  const uint32_t* Bits() const { return base_; }
  int32_t BytesPerLine() const { return stride_ * 4; }

  // Device pixels, at any scale.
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
  // Copies every pixel of source with its top-left pixel on (x, y), at the device point of that
  // logical one.
  void Draw(int32_t x, int32_t y, const Surface& source);

  // The bounding box of the device pixels changed since the last call (possibly a little more),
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
  // LineTo at scale 1: device pixels.
  void PixelLineTo(int32_t x, int32_t y);
  // The drawing calls at a scale other than 1 (SurfaceScaled.cpp).
  int32_t DeviceEdge(int64_t x, int32_t origin, int32_t shift) const;
  int32_t DeviceSpan(int32_t origin, int32_t size) const;
  void ScaledLineTo(int32_t x, int32_t y);
  bool ThickLineInside(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void ScaledDottedLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void ScaledRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void ScaledTextOut(int32_t x, int32_t y, std::string_view text);
  // Takes a scale and the logical origin its edges count from; keeps the logical size.
  void AdoptScale(double scale, int32_t originX, int32_t originY);
  void NoteChanged(int64_t left, int64_t top, int64_t right, int64_t bottom);

  // Shows at device (x, y).
  bool ShowsAt(int32_t x, int32_t y, const Surface& source) const;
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
  // Logical size, scale and where logical edges lie in device pixels (see DeviceX).
  int32_t logicalWidth_ = 0;
  int32_t logicalHeight_ = 0;
  double scale_ = 1.0;
  int32_t lineWidth_ = 1;
  int32_t originX_ = 0;
  int32_t originY_ = 0;
  int32_t shiftX_ = 0;
  int32_t shiftY_ = 0;
  // The device point of the logical point (x, y) where the last solid line at scale ended.
  struct PenDevice {
    bool kept = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t deviceX = 0;
    int32_t deviceY = 0;
  };
  PenDevice penDevice_;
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
