#pragma once

#include "state/ScopeState.h"

namespace vscope {

// Copies capture buffer ReadyBuffer (and, at 10 ms per division, the one before it in the
// ring) into Ch1Samples and Ch2Samples, less the DC offsets with 16-bit wrap-around.
// Needs a running capture: ReadyBuffer 0..9, SampleRate 22050 or 44100.
void ExtractWindow(ScopeState& s);

// Sets DcOffset1 and DcOffset2 to the means of the first 100 ms of the channel windows.
void MeasureDcOffset(ScopeState& s);

}  // namespace vscope
