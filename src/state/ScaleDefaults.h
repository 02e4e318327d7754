#pragma once

#include "state/ScopeState.h"

namespace vscope {

// The scales of slider position 1 and the counts derived from them, as the main window's
// creation sets them: 10 ms per division, 100 % amplitudes, a 20 kHz span. Needs SampleRate.
void SetScaleDefaults(ScopeState& s);

}  // namespace vscope
