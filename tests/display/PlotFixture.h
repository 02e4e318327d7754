#pragma once

#include <memory>

#include "RecordingTextPainter.h"
#include "display/Layout.h"
#include "display/Surface.h"
#include "state/ScaleDefaults.h"
#include "state/ScopeState.h"

namespace vscope::testing {

// A scope state with its defaults, laid out for the start window of 694 x 508 client pixels
// (W = 474 for both plots, H = 209 for the time plot and 204 for the spectrum), and a window
// surface of that size whose text is recorded.
struct PlotFixture {
  explicit PlotFixture(uint32_t rate = 44100) {
    s->SampleRate = rate;
    SetScaleDefaults(*s);
    CalcLayout(*s, 694, 508, 165);
    window.SetTextPainter(&painter);
  }
  PlotFixture(const PlotFixture&) = delete;
  PlotFixture& operator=(const PlotFixture&) = delete;

  std::unique_ptr<ScopeState> s = std::make_unique<ScopeState>();
  RecordingTextPainter painter;
  Surface window{694, 508};
};

}  // namespace vscope::testing
