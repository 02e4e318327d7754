#pragma once

#include <string>

#include "display/CheckBoxStates.h"
#include "display/Surface.h"
#include "state/ScopeState.h"

namespace vscope {

// Fills TimeBitmap with PlotBackColor.
void ClearTimeBitmap(ScopeState& s);

// The time plot's bevel, amplitude labels, time labels and axis title, on the window surface.
void DrawTimeFrame(const ScopeState& s, Surface& window, const CheckBoxStates& boxes);

// Recomputes SamplesPerScreen, DecimationStep, SamplesShown, TimeXScale and (when a trace is
// shown) TimeYScale, then draws the dotted grid and the traces of the ticked channels into
// TimeBitmap, without clearing it first. With SampleRate 0 only the grid is drawn and the
// counts are 0. A trace stops where it would read past the channel window.
void DrawTimeTraces(ScopeState& s, const CheckBoxStates& boxes);

// ClearTimeBitmap and DrawTimeTraces in one, for a frame: the same pixels, where the bitmap still
// holds the grid and traces of the last such call, by putting back just the parts those
// traces covered. Returns the parts of the bitmap that changed.
PixelParts RepaintTimeTraces(ScopeState& s, const CheckBoxStates& boxes);
// The complete redraw: clear, frame, traces, and the bitmap copied into TimeRect. Returns the
// caption of LabTimePoints, "Displayed Samples - " and the count.
std::string RedrawTimePlot(ScopeState& s, Surface& window, const CheckBoxStates& boxes);

}  // namespace vscope
