#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "display/Surface.h"

namespace vscope {

// What a plot bitmap holds beyond its plain plot (the background and the dotted grid), so that
// a frame can put back just the parts its last traces covered before it draws the next ones:
// the same pixels as clearing the whole bitmap and drawing the grid anew, at a fraction of the
// memory traffic.
struct PlotDamage {
  // Everything a plot's grid pixels and its bitmap's memory depend on.
  using GridKey = std::array<int64_t, 10>;
  enum class Holds {
    Unknown,  // anything: the next frame clears the whole bitmap
    Plain,    // the background only, just cleared
    Traces,   // the plain plot for `grid`, and traces inside `traces` only
  };
  Holds holds = Holds::Unknown;
  GridKey grid{};
  std::array<PixelRect, 2> traces{};  // bitmap pixels that the traces changed, one a trace

  // After a whole clear (Plain), grid and traces drawn for `key` leave a known picture;
  // drawn over anything else, they leave an unknown one.
  void NoteDrawn(const GridKey& key, const std::array<PixelRect, 2>& drawn);
};

// Fills the bitmap with PlotBackColor, which leaves it Plain.
void ClearPlotBitmap(Surface& bitmap, PlotDamage& damage);

// The key of a plot's grid: the bitmap's memory and size, the plot rectangle's size, and up to
// four further values that place the grid lines.
PlotDamage::GridKey PlotGridKey(const Surface& bitmap, int32_t width, int32_t height,
                                std::array<int64_t, 4> more);

// How one plot draws itself, for RepaintPlot.
struct PlotPainting {
  PlotDamage::GridKey key;
  std::function<void()> whole;  // clear the bitmap and draw grid and traces
  // The grid onto a surface that shows the bitmap's pixels from (left, top) on.
  std::function<void(Surface& target, int32_t left, int32_t top)> grid;
  int32_t gridEndX;  // where the whole grid leaves the pen
  int32_t gridEndY;
  std::function<std::array<PixelRect, 2>()> traces;  // draws them; the parts each changed
};

// A frame's plot: where the bitmap holds the plain plot for the same key and the last traces,
// those traces' parts go back to the plain plot and the new traces are drawn; otherwise the
// whole plot is drawn anew. The bitmap's pixels, pen and brush end as after the whole drawing.
// Returns the parts of the bitmap that changed.
PixelParts RepaintPlot(Surface& bitmap, PlotDamage& damage, const PlotPainting& painting);

}  // namespace vscope
