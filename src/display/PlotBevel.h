#pragma once

#include "display/Surface.h"
#include "state/ScopeState.h"

namespace vscope {

enum class BevelLeftSide {
  Full,         // the left side rises as high as each step's top side
  BelowTopSide  // the outer left steps stop at the top side's outer edge (spectrum plot)
};

// The grey frame around a plot rectangle: 16 steps on the top and right sides, 25 on the
// bottom and left, shading from grey 154 inside to 214 and 250 outside. Leaves the pen solid
// and grey 250, the colour the next background fill outlines the client area with.
void PlotBevel(Surface& window, const PlotRect& r, BevelLeftSide leftSide);

}  // namespace vscope
