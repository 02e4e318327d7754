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

void ProcessFrame(ScopeState& s, Surface& window, const CheckBoxStates& boxes) {
  FindTrigger(s);
  ClearTimeBitmap(s);
  if (boxes.CheckBoxF1 || boxes.CheckBoxF2) {
    ComputeSpectrum(s);
    ClearFreqBitmap(s);
    DrawSpectrum(s, boxes);
  }
  DrawTimeTraces(s, boxes);
  BlitPlots(s, window);
}

}  // namespace vscope
