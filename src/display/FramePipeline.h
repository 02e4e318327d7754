#pragma once

#include "display/CheckBoxStates.h"
#include "display/Surface.h"
#include "state/ScopeState.h"

namespace vscope {

// Copies TimeBitmap into TimeRect and FreqBitmap into FreqRect of the window surface. A bitmap
// placed on its rectangle (see PaintClientArea) is there already and costs no copy.
void BlitPlots(const ScopeState& s, Surface& window);

// One displayed frame from the channel windows: trigger search, the spectra and their plot
// when a spectrum box is ticked (otherwise FreqBitmap keeps its last image), the time plot,
// and both bitmaps copied onto the window. The frame decorations stay as they are; the
// window's changed parts (Surface::TakeChangedParts) are those of the plots that changed.
void ProcessFrame(ScopeState& s, Surface& window, const CheckBoxStates& boxes);

}  // namespace vscope
