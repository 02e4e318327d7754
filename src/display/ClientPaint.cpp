#include "display/ClientPaint.h"

#include "display/SpectrumPlot.h"
#include "display/TimePlot.h"

namespace vscope {

ClientPaintResult PaintClientArea(ScopeState& s, Surface& window, int32_t panelTimeWidth,
                                  const CheckBoxStates& boxes) {
  ClientPaintResult result;
  result.Layout = CalcLayout(s, window.LogicalWidth(), window.LogicalHeight(), panelTimeWidth);
  // The plots are drawn where they are shown, so a frame copies no bitmap onto the window.
  s.TimeBitmap.PlaceOn(window, s.TimeRect.left, s.TimeRect.top);
  s.FreqBitmap.PlaceOn(window, s.FreqRect.left, s.FreqRect.top);
  PaintFormBackground(s, window);
  result.TimePointsCaption = RedrawTimePlot(s, window, boxes);
  result.FreqPointsCaption = RedrawFreqPlot(s, window, boxes);
  return result;
}

}  // namespace vscope
