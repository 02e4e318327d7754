/*
 * Turns a client size into the plot rectangles, the reference lines of the time plot and the panel
 * placements. CalcLayout stores the rectangles and lines in ScopeState, resizes both plot bitmaps
 * to match, and returns the panel geometry for the window to apply. PaintFormBackground then fills
 * the client size recorded by that layout.
 */
#include "display/Layout.h"

#include <cmath>

#include "display/Colors.h"

namespace vscope {

int32_t MaxLogicalClientSide(double scale) {
  // Written as a negation so that NaN falls here too; for example, scale 1.5 gives floor(8192 /
  // 1.5) = 5461.
  if (!(scale > 1.0)) {
    return MaxClientSide;
  }
  return static_cast<int32_t>(std::floor(MaxClientSide / scale));
}

MainLayout CalcLayout(ScopeState& s, int32_t clientWidth, int32_t clientHeight,
                      int32_t panelTimeWidth) {
  MainLayout layout;
  s.FormClientWidth = clientWidth;
  s.FormClientHeight = clientHeight;

  layout.PanelTime.left = 10;
  layout.PanelControl.left = 10;
  layout.PanelFreq.left = 10;

  // The plots start 30 pixels right of the panel column; for example, a panel width of 200 puts
  // both left edges at 240.
  s.TimeRect.left = layout.PanelTime.left + panelTimeWidth + 30;
  s.TimeRect.right = s.FormClientWidth - 15;
  s.FreqRect.left = s.TimeRect.left;
  s.FreqRect.right = s.TimeRect.right;
  s.TimeRect.top = 15;
  // For example, a client height of 600 gives TimeRect 15..270 and FreqRect 320..570, with a
  // 50-pixel gap between them for the time plot's labels.
  s.TimeRect.bottom = (s.FormClientHeight - 60) / 2;
  s.FreqRect.top = s.TimeRect.bottom + 50;
  s.FreqRect.bottom = s.FormClientHeight - 30;

  // Each line is truncated on its own, so the half line can be one below twice the quarter.
  const int32_t h = s.TimeRect.bottom - s.TimeRect.top;
  s.TimeQuarterY = h / 4;
  s.TimeThreeQuarterY = (3 * h) / 4;
  s.TimeHalfY = (2 * h) / 4;

  layout.PanelTime.top = 10;
  layout.PanelTime.height = s.TimeRect.bottom - 10;
  // PanelControl fills the space between PanelTime and the spectrum plot, with 5 pixels kept at
  // each end.
  layout.PanelControl.top = layout.PanelTime.top + layout.PanelTime.height + 5;
  layout.PanelControl.height = s.FreqRect.top - 5 - layout.PanelControl.top;
  layout.PanelFreq.top = s.FreqRect.top;
  layout.PanelFreq.height = s.FormClientHeight - 10 - layout.PanelFreq.top;
  layout.BitBtnStartLeft = 44;

  // A client area below the window's minimum size gives inverted rectangles; their bitmaps
  // are then simply empty.
  s.TimeBitmap.Resize(s.TimeRect.right - s.TimeRect.left + 1,
                      s.TimeRect.bottom - s.TimeRect.top + 1);
  // The +1 counts both edges, since the plot rectangles are inclusive of right and bottom.
  s.FreqBitmap.Resize(s.FreqRect.right - s.FreqRect.left + 1,
                      s.FreqRect.bottom - s.FreqRect.top + 1);
  return layout;
}

void PaintFormBackground(const ScopeState& s, Surface& window) {
  window.SetBrushColor(FormBackColor);
  window.Rectangle(0, 0, s.FormClientWidth, s.FormClientHeight);
}

}  // namespace vscope
