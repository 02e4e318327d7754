#pragma once

#include <cstdint>
#include <string>

#include "display/CheckBoxStates.h"
#include "display/Layout.h"
#include "display/Surface.h"
#include "state/ScopeState.h"

namespace vscope {

struct ClientPaintResult {
  MainLayout Layout;              // panels and START button to move
  std::string TimePointsCaption;  // for LabTimePoints
  std::string FreqPointsCaption;  // for LabFreqPoints
};

// The paint of the whole client area: layout for the window surface's size, background, and
// both plots redrawn completely from the current channel windows and spectra. The plot bitmaps
// are placed on their rectangles of `window` (Surface::PlaceOn) until the next paint, so the
// window must keep its size until then and outlive the placement (or the bitmaps be copied
// into their own pixels first).
ClientPaintResult PaintClientArea(ScopeState& s, Surface& window, int32_t panelTimeWidth,
                                  const CheckBoxStates& boxes);

}  // namespace vscope
