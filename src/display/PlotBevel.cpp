#include "display/PlotBevel.h"

#include "display/Colors.h"

namespace vscope {
namespace {

Rgb BevelGrey(int32_t step) {
  return Grey(static_cast<uint8_t>(150 + 4 * step));
}

// One step of the bevel: the logical pixels of the line from (x1, y1) to (x2, y2) along one
// axis, its end pixel left out as LineTo leaves it. Filled rather than drawn, so that at any
// scale each step covers the device cells of its logical pixels: the steps are one logical
// pixel apart, and lines of LineWidth() device pixels would leave a background stripe between
// two of them wherever a cell is wider than the line (every fourth at 125 %).
void Step(Surface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Rgb colour) {
  if (y1 == y2) {
    s.Fill(x1 <= x2 ? x1 : x2 + 1, y1, x1 <= x2 ? x2 : x1 + 1, y1 + 1, colour);
  } else {
    s.Fill(x1, y1 <= y2 ? y1 : y2 + 1, x1 + 1, y1 <= y2 ? y2 : y1 + 1, colour);
  }
}

}  // namespace

void PlotBevel(Surface& window, const PlotRect& r, BevelLeftSide leftSide) {
  for (int32_t i = 1; i <= 16; ++i) {
    const Rgb grey = BevelGrey(i);
    Step(window, r.left - i, r.top - i, r.right + i, r.top - i, grey);
    Step(window, r.right + i, r.top - i, r.right + i, r.bottom + i + 3, grey);
  }
  for (int32_t i = 1; i <= 25; ++i) {
    const Rgb grey = BevelGrey(i);
    Step(window, r.left - i, r.bottom + i, r.right + i, r.bottom + i, grey);
    const int32_t leftTop =
        (leftSide == BevelLeftSide::BelowTopSide && i > 16) ? r.top - 16 : r.top - i;
    Step(window, r.left - i, leftTop, r.left - i, r.bottom + i, grey);
  }
  window.SetPenStyle(PenStyle::Solid);
  window.SetPenColor(BevelGrey(25));
}

}  // namespace vscope
