#pragma once

#include <array>
#include <cstdint>

#include "display/Surface.h"

namespace vscope {

// What a plot bitmap holds beyond its plain plot (the background and the dotted grid), so that
// a frame can put back just the parts its last traces covered before it draws the next ones:
// the same pixels as clearing the whole bitmap and drawing the grid anew, at a fraction of the
// memory traffic.
struct PlotDamage {
  enum class Holds {
    Unknown,  // anything: the next frame clears the whole bitmap
    Plain,    // the background only, just cleared
    Traces,   // the plain plot for `grid`, and traces inside `traces` only
  };
  Holds holds = Holds::Unknown;
  // What the grid and the bitmap's memory depended on when the plain plot was drawn.
  std::array<int64_t, 10> grid{};
  // Bitmap pixels that the traces changed, one rectangle a trace.
  std::array<PixelRect, 2> traces{};

  bool Holds(const std::array<int64_t, 10>& plainGrid) const {
    return holds == Holds::Traces && grid == plainGrid;
  }
};

}  // namespace vscope
