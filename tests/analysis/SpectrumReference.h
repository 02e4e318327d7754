#pragma once

#include "state/ScopeState.h"

namespace vscope {

// The transform written as the plain loops it is defined by: one butterfly after another, the
// twiddles advanced by their recurrence inside each stage. ComputeSpectrum must leave every
// array it writes bit for bit as this does.
void ReferenceSpectrum(ScopeState& s);

}  // namespace vscope
