#pragma once

#include "analysis/FftKernels.h"
#include "analysis/Spectrum.h"
#include "state/ScopeState.h"

namespace vscope {

// ComputeSpectrum at a chosen vector width, so that every width can be checked against the
// plain loop; ComputeSpectrum itself runs at the widest this processor has.
void ComputeSpectrum(ScopeState& s, FftWidth width);

}  // namespace vscope
