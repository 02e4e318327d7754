#pragma once

#include <cstdint>

#include "display/Surface.h"
#include "state/ScopeState.h"

namespace vscope {

// The largest client area side in device pixels: far beyond any screen, yet small enough that
// the window surface and the plot bitmaps stay within a few hundred megabytes and a paint
// within a second. Counted in device pixels so that this holds on a screen at 200 % or 400 %
// as well, where each logical pixel costs four or sixteen.
inline constexpr int32_t MaxClientSide = 8192;

// The largest client area side in logical pixels at `scale` device pixels per pixel: the most
// whose device pixels stay within MaxClientSide. MaxClientSide at scale 1 and below.
int32_t MaxLogicalClientSide(double scale);

// Where a panel of the main window goes; the layout never changes a panel's width.
struct PanelPlacement {
  int32_t left = 0;
  int32_t top = 0;
  int32_t height = 0;
  bool operator==(const PanelPlacement&) const = default;
};

// The control geometry the window applies after a layout.
struct MainLayout {
  PanelPlacement PanelTime;
  PanelPlacement PanelControl;
  PanelPlacement PanelFreq;
  int32_t BitBtnStartLeft = 0;  // inside PanelControl
};

// Divides the client area into the panel column and the two plots: sets the client size, the
// plot rectangles and the time plot's reference lines, and sizes both plot bitmaps. The panels
// always stand 10 pixels from the left edge, so of PanelTime only its width matters.
MainLayout CalcLayout(ScopeState& s, int32_t clientWidth, int32_t clientHeight,
                      int32_t panelTimeWidth);

// Fills the client area with FormBackColor. The fill's one-pixel outline takes the window
// surface's current pen colour.
void PaintFormBackground(const ScopeState& s, Surface& window);

}  // namespace vscope
