/*
 * Tracks what a plot bitmap holds so that a frame can restore only what its previous traces
 * covered. ClearPlotBitmap marks it Plain, and NoteDrawn after a whole drawing moves it to Traces.
 * RepaintPlot either draws everything anew or repaints the old trace parts with background and
 * grid, then draws the new traces and records their parts.
 */
#include "display/PlotDamage.h"

#include <cstdint>

#include "display/Colors.h"

namespace vscope {

void PlotDamage::NoteDrawn(const GridKey& key, const std::array<PixelRect, 2>& drawn) {
  // Drawing over Traces or Unknown leaves the old trace pixels in place, so the content is no
  // longer known.
  if (holds == Holds::Plain) {
    holds = Holds::Traces;
    grid = key;
    traces = drawn;
  } else {
    holds = Holds::Unknown;
  }
}

void ClearPlotBitmap(Surface& bitmap, PlotDamage& damage) {
  bitmap.SetPenColor(PlotBackColor);
  bitmap.SetBrushColor(PlotBackColor);
  bitmap.Rectangle(0, 0, bitmap.LogicalWidth(), bitmap.LogicalHeight());
  // Pen and brush are both PlotBackColor, so outline and interior alike become background.
  damage.holds = PlotDamage::Holds::Plain;
}

PlotDamage::GridKey PlotGridKey(const Surface& bitmap, int32_t width, int32_t height,
                                std::array<int64_t, 4> more) {
  // The pixel memory address and stride are part of the key, so a bitmap whose memory or size
  // changed never matches an earlier key.
  return {static_cast<int64_t>(reinterpret_cast<intptr_t>(bitmap.Bits())),
          bitmap.BytesPerLine(),
          bitmap.Width(),
          bitmap.Height(),
          width,
          height,
          more[0],
          more[1],
          more[2],
          more[3]};
}

PixelParts RepaintPlot(Surface& bitmap, PlotDamage& damage, const PlotPainting& painting) {
  PixelParts parts;
  // Any state other than Traces for this very key falls back to the full drawing, reported as the
  // whole bitmap.
  if (damage.holds != PlotDamage::Holds::Traces || damage.grid != painting.key) {
    painting.whole();
    parts.Add({0, 0, bitmap.Width(), bitmap.Height()});
    return parts;
  }
  for (const PixelRect& r : damage.traces) {
    Surface region = Surface::RegionOf(bitmap, r);
    // An empty or off-bitmap trace part, such as an unticked channel's zero rectangle, gives an
    // empty region.
    if (region.Width() == 0) {
      continue;
    }
    // At scale 1 the region's origin is the corner of r, so the grid is drawn shifted by (r.left,
    // r.top).
    if (bitmap.Scale() == 1.0) {
      region.SetPenColor(PlotBackColor);
      region.SetBrushColor(PlotBackColor);
      region.Rectangle(0, 0, region.Width(), region.Height());
      painting.grid(region, r.left, r.top);
    } else {
      // The region draws in the bitmap's own logical coordinates.
      region.FillAll(PlotBackColor);
      painting.grid(region, 0, 0);
    }
    parts.Add(r);
  }
  bitmap.SetBrushColor(PlotBackColor);
  bitmap.SetPenColor(Silver);
  bitmap.SetPenStyle(PenStyle::Solid);
  bitmap.MoveTo(painting.gridEndX, painting.gridEndY);
  // The new traces' parts replace the old ones, so the next frame restores exactly these; both old
  // and new parts are reported as changed.
  damage.traces = painting.traces();
  for (const PixelRect& r : damage.traces) {
    parts.Add(r);
  }
  return parts;
}

}  // namespace vscope
