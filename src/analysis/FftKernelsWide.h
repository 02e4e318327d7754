#pragma once

// The kernels of the widths past SSE2, each built for its own instruction set in a file of its
// own: call them only where the processor has that set (FftWidthRuns). They have the meanings
// of the FftKernels.h routines of the same names.

#include <cstdint>

#include "analysis/FftKernels.h"

namespace vscope {

namespace avx2 {
void FirstTwoStages(const int16_t* in, FftChannel c, const double* twiddleRe,
                    const double* twiddleIm, int32_t n);
// Stages spanning 4 positions and more.
void ButterflyStage(FftChannel c, const double* twiddleRe, const double* twiddleIm, int32_t n,
                    int32_t half);
void LastStageScaledMagnitudes(FftChannel c, const double* twiddleRe, const double* twiddleIm,
                               int32_t n, int32_t kept, double scale, float* mag);
}  // namespace avx2

namespace avx512 {
void FirstTwoStages(const int16_t* in, FftChannel c, const double* twiddleRe,
                    const double* twiddleIm, int32_t n);
// Stages spanning 4 positions and more.
void ButterflyStage(FftChannel c, const double* twiddleRe, const double* twiddleIm, int32_t n,
                    int32_t half);
void LastStageScaledMagnitudes(FftChannel c, const double* twiddleRe, const double* twiddleIm,
                               int32_t n, int32_t kept, double scale, float* mag);
}  // namespace avx512

}  // namespace vscope
