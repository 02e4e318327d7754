#pragma once

// What lies under the pointer on a plot, as text for a read-out beside it: on the time plot
// the time from the trace's start and each shown channel's sample there, on the spectrum plot
// the bin's frequency and each shown channel's level there.

#include <cstdint>
#include <optional>
#include <string>

#include "display/CheckBoxStates.h"
#include "state/ScopeState.h"

namespace vscope {

// For the client-area point (x, y), in the plots' logical pixels; none outside both plots or
// before the plot has its scales.
std::optional<std::string> PlotReadout(const ScopeState& s, const CheckBoxStates& boxes, int32_t x,
                                       int32_t y);

}  // namespace vscope
