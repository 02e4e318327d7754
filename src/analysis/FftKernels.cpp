#include "analysis/FftKernels.h"

#include <immintrin.h>

#include <cmath>

#include "analysis/FftKernelsWide.h"

// The loops here are the plain loop's arithmetic on two independent butterflies (or bins) at
// once, the width every x86-64 has, and the choice of width; the wider widths' loops have
// files of their own. Vector adds, subtracts, multiplies and square roots round exactly like
// their scalar forms, and with contraction off none of them fuse, so the lanes give the bits
// the plain loop gives.

namespace vscope {
namespace {

// --- Two lanes: SSE2 ---

inline __m128d Load2(const float* p) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}
inline void Store2(float* p, __m128d v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
}

// Butterflies on positions at..at+1 and at+half..at+half+1 of one channel.
inline void Butterfly2(FftChannel c, int32_t at, int32_t half, __m128d ur, __m128d ui) {
  float* re = c.re + at;
  float* im = c.im + at;
  const __m128d ar = Load2(re);
  const __m128d ai = Load2(im);
  const __m128d br = Load2(re + half);
  const __m128d bi = Load2(im + half);
  const __m128d tr = _mm_sub_pd(_mm_mul_pd(br, ur), _mm_mul_pd(bi, ui));
  const __m128d ti = _mm_add_pd(_mm_mul_pd(bi, ur), _mm_mul_pd(br, ui));
  Store2(re + half, _mm_sub_pd(ar, tr));
  Store2(im + half, _mm_sub_pd(ai, ti));
  Store2(re, _mm_add_pd(ar, tr));
  Store2(im, _mm_add_pd(ai, ti));
}

void StageSse2(FftChannel c, const double* wr, const double* wi, int32_t n, int32_t half) {
  for (int32_t group = 0; group < n; group += 2 * half) {
    for (int32_t j = 0; j < half; j += 2) {
      Butterfly2(c, group + j, half, _mm_loadu_pd(wr + j), _mm_loadu_pd(wi + j));
    }
  }
}

void ScaleDown2(float* values, int32_t count, double scale) {
  const __m128d factor = _mm_set1_pd(scale);
  int32_t q = 1;
  for (; q + 2 <= count + 1; q += 2) {
    Store2(values + q - 1, _mm_mul_pd(Load2(values + q), factor));
  }
  for (; q <= count; ++q) {
    values[q - 1] = static_cast<float>(static_cast<double>(values[q]) * scale);
  }
}

void Magnitudes2(const float* re, const float* im, float* mag, int32_t count) {
  int32_t b = 0;
  for (; b + 2 <= count; b += 2) {
    const __m128d r = Load2(re + b);
    const __m128d i = Load2(im + b);
    Store2(mag + b, _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(i, i), _mm_mul_pd(r, r))));
  }
  for (; b < count; ++b) {
    const auto r = static_cast<double>(re[b]);
    const auto i = static_cast<double>(im[b]);
    mag[b] = static_cast<float>(std::sqrt(i * i + r * r));
  }
}

// Eight rows of four samples, row k from in + offset[k], transposed into eight samples for
// each of four quarters of `out`, `quarter` apart: sample i of every row goes to quarter
// (0, 2, 1, 3)[i], row k to position k of it.
inline void TransposeRows(const int16_t* in, const int32_t* offset, int16_t* out, int32_t quarter) {
  const auto row = [&](int32_t k) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + offset[k]));
  };
  // Sample i of row k, after each round: (k0 i0 k1 i0 ...) in pairs, then fours.
  const __m128i w0 = _mm_unpacklo_epi16(row(0), row(1));
  const __m128i w1 = _mm_unpacklo_epi16(row(2), row(3));
  const __m128i w2 = _mm_unpacklo_epi16(row(4), row(5));
  const __m128i w3 = _mm_unpacklo_epi16(row(6), row(7));
  const __m128i x0 = _mm_unpacklo_epi32(w0, w1);  // samples 0 and 1 of rows 0..3
  const __m128i x1 = _mm_unpackhi_epi32(w0, w1);  // samples 2 and 3 of rows 0..3
  const __m128i x2 = _mm_unpacklo_epi32(w2, w3);
  const __m128i x3 = _mm_unpackhi_epi32(w2, w3);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi64(x0, x2));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * quarter), _mm_unpackhi_epi64(x0, x2));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + quarter), _mm_unpacklo_epi64(x1, x3));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * quarter), _mm_unpackhi_epi64(x1, x3));
}

// The bit-reversed copy of both channels, four samples a load. Reversing q + n / 2, q + n / 4
// and q + 3n / 4 for q < n / 4 sets the lowest, the second lowest and both bits of q's
// reversal, so the four samples that go to those positions and to q lie side by side from
// source[q] on (the window extends past every one). For q a multiple of 8, the reversals of
// q + k, k < 8, set only the top three bits beyond q's: their samples lie at fixed distances
// from source[q], so one look-up serves eight loads in each channel. Eight such loads are
// transposed into eight samples for each of the four quarters.
void ReversedQuarters(const int32_t* source, const int16_t* in1, const int16_t* in2, int16_t* out1,
                      int16_t* out2, int32_t n) {
  const int32_t quarter = n / 4;
  const int32_t eighth = n / 8;
  // The top three bits of k reversed, in eighths: 0, 4, 2, 6, 1, 5, 3, 7.
  const int32_t offset[8] = {0,      4 * eighth, 2 * eighth, 6 * eighth,
                             eighth, 5 * eighth, 3 * eighth, 7 * eighth};
  for (int32_t q = 0; q < quarter; q += 8) {
    TransposeRows(in1 + source[q], offset, out1 + 1 + q, quarter);
    TransposeRows(in2 + source[q], offset, out2 + 1 + q, quarter);
  }
}

}  // namespace

void BitReversedCopy(const int32_t* source, const int16_t* in1, const int16_t* in2, int16_t* out1,
                     int16_t* out2, int32_t n) {
  ReversedQuarters(source, in1, in2, out1, out2, n);
}

void FirstStage(const int16_t* in, FftChannel c, int32_t n) {
  // pmaddwd over (a, b) pairs: with (1, 1) it gives a + b, with (1, -1) a - b.
  const __m128i sum = _mm_set1_epi32(0x00010001);
  const __m128i difference = _mm_set1_epi32(static_cast<int32_t>(0xFFFF0001u));
  const __m128 zero = _mm_setzero_ps();
  for (int32_t p = 0; p < n; p += 8) {
    const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + p));
    const __m128i sums = _mm_madd_epi16(pairs, sum);
    const __m128i differences = _mm_madd_epi16(pairs, difference);
    _mm_storeu_ps(c.re + p, _mm_cvtepi32_ps(_mm_unpacklo_epi32(sums, differences)));
    _mm_storeu_ps(c.re + p + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi32(sums, differences)));
    _mm_storeu_ps(c.im + p, zero);
    _mm_storeu_ps(c.im + p + 4, zero);
  }
}

bool FirstTwoStages(FftWidth width, const int16_t* in, FftChannel c, const double* twiddleRe,
                    const double* twiddleIm, int32_t n) {
  if (width == FftWidth::Avx512) {
    avx512::FirstTwoStages(in, c, twiddleRe, twiddleIm, n);
    return true;
  }
  if (width == FftWidth::Avx2) {
    avx2::FirstTwoStages(in, c, twiddleRe, twiddleIm, n);
    return true;
  }
  return false;
}

void ButterflyStage(FftWidth width, FftChannel c, const double* twiddleRe, const double* twiddleIm,
                    int32_t n, int32_t half) {
  if (width == FftWidth::Avx512 && half >= 4) {
    avx512::ButterflyStage(c, twiddleRe, twiddleIm, n, half);
  } else if (width == FftWidth::Avx2 && half >= 4) {
    avx2::ButterflyStage(c, twiddleRe, twiddleIm, n, half);
  } else {
    StageSse2(c, twiddleRe, twiddleIm, n, half);
  }
}

bool LastStageScaledMagnitudes(FftWidth width, FftChannel c, const double* twiddleRe,
                               const double* twiddleIm, int32_t n, int32_t kept, double scale,
                               float* mag) {
  if (width == FftWidth::Avx512) {
    avx512::LastStageScaledMagnitudes(c, twiddleRe, twiddleIm, n, kept, scale, mag);
    return true;
  }
  if (width == FftWidth::Avx2) {
    avx2::LastStageScaledMagnitudes(c, twiddleRe, twiddleIm, n, kept, scale, mag);
    return true;
  }
  return false;
}

void ScaleDown(float* values, int32_t count, double scale) {
  ScaleDown2(values, count, scale);
}

void Magnitudes(const float* re, const float* im, float* mag, int32_t count) {
  Magnitudes2(re, im, mag, count);
}

}  // namespace vscope
