#pragma once

#include <cstdint>
#include <string>

#include "display/CheckBoxStates.h"
#include "display/Surface.h"
#include "state/ScopeState.h"

namespace vscope {

inline constexpr int32_t DbSteps = 19;  // 0, -5 ... -90 dB

// The magnitude of the dB step i (-5 x i dB): nearest(32767 x e^(-5i / 8.7)).
int32_t DbLevel(int32_t i);
// The magnitude at the top of the plot, and the smallest step still marked.
int32_t MaxLevel(int32_t freqAmpPercent);
int32_t MinLevel(int32_t maxLevel);

// Fills FreqBitmap with PlotBackColor.
void ClearFreqBitmap(ScopeState& s);

// Sets FreqYScale and draws the spectrum plot's bevel, dB labels, frequency labels and axis
// title on the window surface.
void DrawFreqFrame(ScopeState& s, Surface& window);

// Recomputes FreqXScale, HarmonicsShown, FreqYScale and FreqYScale2, then draws the dotted dB
// and frequency grid and the spectra of the ticked channels into FreqBitmap, without clearing
// it first. Points of bins above FftBins (not computed at the current rate, or not at all
// before the first frame) are drawn at zero magnitude.
void DrawSpectrum(ScopeState& s, const CheckBoxStates& boxes);

// ClearFreqBitmap and DrawSpectrum in one, for a frame: the same pixels, where the bitmap still
// holds the grid and spectra of the last such call, by putting back just the parts those
// spectra covered. Returns the parts of the bitmap that changed.
PixelParts RepaintSpectrum(ScopeState& s, const CheckBoxStates& boxes);
// The complete redraw: clear, frame, spectrum, and the bitmap copied into FreqRect. Returns
// the caption of LabFreqPoints, "Displayed Harmonics - " and the count.
std::string RedrawFreqPlot(ScopeState& s, Surface& window, const CheckBoxStates& boxes);

}  // namespace vscope
