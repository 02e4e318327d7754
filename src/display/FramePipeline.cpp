#include "display/FramePipeline.h"

#include "analysis/Spectrum.h"
#include "analysis/Trigger.h"
#include "display/SpectrumPlot.h"
#include "display/TimePlot.h"

namespace vscope {

void BlitPlots(const ScopeState& s, Surface& window) {
  window.Draw(s.TimeRect.left, s.TimeRect.top, s.TimeBitmap);
  window.Draw(s.FreqRect.left, s.FreqRect.top, s.FreqBitmap);
}

namespace {

// The window's device pixels that a bitmap shown on r covers.
PixelRect Bounds(const Surface& window, const PlotRect& r, const Surface& bitmap) {
  const int32_t left = window.DeviceX(r.left);
  const int32_t top = window.DeviceY(r.top);
  return {left, top, left + bitmap.Width(), top + bitmap.Height()};
}

// Whether the bitmaps draw into separate pixels: their own, or each its own region of the
// window. Otherwise the order of all drawing matters, and the frame keeps to it.
bool DrawApart(const ScopeState& s, const Surface& window) {
  const bool timeHere = window.Shows(s.TimeRect.left, s.TimeRect.top, s.TimeBitmap);
  const bool freqHere = window.Shows(s.FreqRect.left, s.FreqRect.top, s.FreqBitmap);
  if ((s.TimeBitmap.IsPlaced() && !timeHere) || (s.FreqBitmap.IsPlaced() && !freqHere)) {
    return false;
  }
  if (!timeHere || !freqHere) {
    return true;
  }
  const PixelRect a = Bounds(window, s.TimeRect, s.TimeBitmap);
  const PixelRect b = Bounds(window, s.FreqRect, s.FreqBitmap);
  return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
}

// A bitmap placed on its rectangle is there already: the window only learns which parts
// changed. Any other is copied whole.
void ShowPlot(Surface& window, const PlotRect& r, const Surface& bitmap, const PixelParts& parts) {
  if (!window.Shows(r.left, r.top, bitmap)) {
    window.Draw(r.left, r.top, bitmap);
    return;
  }
  const int32_t left = window.DeviceX(r.left);
  const int32_t top = window.DeviceY(r.top);
  for (const PixelRect& p : parts) {
    window.MarkChanged({left + p.left, top + p.top, left + p.right, top + p.bottom});
  }
}

}  // namespace

void ProcessFrame(ScopeState& s, Surface& window, const CheckBoxStates& boxes) {
  FindTrigger(s);
  if (!DrawApart(s, window)) {
    ClearTimeBitmap(s);
    if (boxes.CheckBoxF1 || boxes.CheckBoxF2) {
      ComputeSpectrum(s);
      ClearFreqBitmap(s);
      DrawSpectrum(s, boxes);
    }
    DrawTimeTraces(s, boxes);
    BlitPlots(s, window);
    return;
  }
  // Apart, the time plot may come last; each plot puts back only what its last traces covered.
  PixelParts freq;
  if (boxes.CheckBoxF1 || boxes.CheckBoxF2) {
    ComputeSpectrum(s);
    freq = RepaintSpectrum(s, boxes);
  }
  const PixelParts time = RepaintTimeTraces(s, boxes);
  ShowPlot(window, s.TimeRect, s.TimeBitmap, time);
  ShowPlot(window, s.FreqRect, s.FreqBitmap, freq);
}

}  // namespace vscope
