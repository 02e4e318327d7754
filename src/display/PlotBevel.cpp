#include "display/PlotBevel.h"

#include "display/Colors.h"

namespace vscope {
namespace {

Rgb BevelGrey(int32_t step) {
  return Grey(static_cast<uint8_t>(150 + 4 * step));
}

void Line(Surface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  s.MoveTo(x1, y1);
  s.LineTo(x2, y2);
}

}  // namespace

void PlotBevel(Surface& window, const PlotRect& r, BevelLeftSide leftSide) {
  window.SetPenStyle(PenStyle::Solid);
  for (int32_t i = 1; i <= 16; ++i) {
    window.SetPenColor(BevelGrey(i));
    Line(window, r.left - i, r.top - i, r.right + i, r.top - i);
    Line(window, r.right + i, r.top - i, r.right + i, r.bottom + i + 3);
  }
  for (int32_t i = 1; i <= 25; ++i) {
    window.SetPenColor(BevelGrey(i));
    Line(window, r.left - i, r.bottom + i, r.right + i, r.bottom + i);
    const int32_t leftTop =
        (leftSide == BevelLeftSide::BelowTopSide && i > 16) ? r.top - 16 : r.top - i;
    Line(window, r.left - i, leftTop, r.left - i, r.bottom + i);
  }
}

}  // namespace vscope
