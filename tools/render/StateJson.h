#pragma once

#include <string>

#include "state/ScopeState.h"

namespace vscope {

// The scope state as one JSON object keyed by the state's own names: the scales and counts,
// the pass's ready buffer, triggers and DC offsets, the spectrum sizes, the plot geometry and
// scales, both channel windows (all positions) and both spectra (bins 0..FftBins). Floats are
// written in the shortest form that reads back to the same 32-bit value; a value JSON cannot
// hold (infinite or NaN) is written as null.
std::string StateJson(const ScopeState& s);

}  // namespace vscope
