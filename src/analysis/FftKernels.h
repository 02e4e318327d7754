#pragma once

#include <cstdint>

#include "analysis/FftWidth.h"

namespace vscope {

// One channel's arrays from position 1 on: index 0 here is position 1.
struct FftChannel {
  float* re;
  float* im;
};

// out[1 + q] = in[source[q]] for q = 0..n - 1, for both channels. The same at every width: on
// processors with AVX-512 too, loads of four neighbours and transposes beat gathering single
// samples.
void BitReversedCopy(const int32_t* source, const int16_t* in1, const int16_t* in2, int16_t* out1,
                     int16_t* out2, int32_t n);

// The first stage straight from the bit-reversed samples: its twiddle is exactly 1 + 0i and
// its inputs are integers, so its sums and differences are exact. Imaginary parts become 0.
void FirstStage(const int16_t* in, FftChannel c, int32_t n);

// Where the width has it: FirstStage followed by the stage spanning two positions with its
// twiddles, with exactly their results. False, with nothing done, where the width has no such
// step.
bool FirstTwoStages(FftWidth width, const int16_t* in, FftChannel c, const double* twiddleRe,
                    const double* twiddleIm, int32_t n);

// One later stage of butterflies spanning `half` positions (2 and up), with that stage's
// twiddles.
void ButterflyStage(FftWidth width, FftChannel c, const double* twiddleRe, const double* twiddleIm,
                    int32_t n, int32_t half);

// Where the width has it: the stage spanning n / 2 positions together with ScaleDown of
// positions 1..kept and Magnitudes of bins 0..kept - 1, with exactly their results when
// `scale` is a power of two and kept <= n / 2. False, with nothing done, where the width has
// no such step.
bool LastStageScaledMagnitudes(FftWidth width, FftChannel c, const double* twiddleRe,
                               const double* twiddleIm, int32_t n, int32_t kept, double scale,
                               float* mag);

// Positions 1..count multiplied by `scale` and moved down one position, each through double.
void ScaleDown(float* values, int32_t count, double scale);

// mag[b] = sqrt(im[b]^2 + re[b]^2) in double for b = 0..count - 1.
void Magnitudes(const float* re, const float* im, float* mag, int32_t count);

}  // namespace vscope
