#include <immintrin.h>

#include <cmath>

#include "analysis/FftKernelsWide.h"

// The four-lane loops: the plain loop's arithmetic on four independent butterflies (or bins)
// at once, built for AVX2 (with FMA) alone, so they run on the many processors that have it
// without AVX-512. Every product is rounded on its own: contraction is off, and the multiply-add
// unit only adds, through Sum4 and Difference4 (a product with exactly 1.0 fuses nothing).
// Each vector operation and each conversion between float and double rounds exactly like its
// scalar form, so the lanes give the bits the plain loop gives.

namespace vscope {
namespace avx2 {
namespace {

#define VS_AVX2 __attribute__((target("avx2,fma")))

#define VS_FOUR_LANES VS_AVX2
#include "analysis/FftFourLanes.h"

VS_AVX2 void Stage4(FftChannel c, const double* wr, const double* wi, int32_t n, int32_t half) {
  if (half == 4) {
    const __m256d ur = _mm256_loadu_pd(wr);
    const __m256d ui = _mm256_loadu_pd(wi);
    for (int32_t group = 0; group < n; group += 8) {
      Butterfly4(c, group, 4, ur, ui);
    }
    return;
  }
  for (int32_t group = 0; group < n; group += 2 * half) {
    for (int32_t j = 0; j < half; j += 8) {
      Butterfly4(c, group + j, half, _mm256_loadu_pd(wr + j), _mm256_loadu_pd(wi + j));
      Butterfly4(c, group + j + 4, half, _mm256_loadu_pd(wr + j + 4), _mm256_loadu_pd(wi + j + 4));
    }
  }
}

// The last stage of one channel with the scaling and the magnitudes of the kept bins folded
// in, as the eight-lane version does it: a bin's sum is rounded to float as the stage stores
// it, scaled in single precision (the scale is a power of two, so that is the one rounding of
// the exact product that the scaling's double product rounds once too) and stored one
// position lower, then its magnitude taken. `re` and `im` start at position 0. The vector
// steps stop short of bin kept - 1, so every position they leave without the stage's sum is
// one that a later scaled value overwrites.
VS_AVX2 void LastStage4(float* re, float* im, const double* wr, const double* wi, int32_t half,
                        int32_t kept, double scale, float* mag) {
  const __m128 factor = _mm_set1_ps(static_cast<float>(scale));
  float* sumRe = re + 1;
  float* sumIm = im + 1;
  int32_t j = 0;
  for (; j + 4 < kept; j += 4) {
    const __m256d ur = _mm256_loadu_pd(wr + j);
    const __m256d ui = _mm256_loadu_pd(wi + j);
    const __m256d ar = Load4(sumRe + j);
    const __m256d ai = Load4(sumIm + j);
    const __m256d br = Load4(sumRe + j + half);
    const __m256d bi = Load4(sumIm + j + half);
    const __m256d tr = Difference4(_mm256_mul_pd(br, ur), _mm256_mul_pd(bi, ui));
    const __m256d ti = Sum4(_mm256_mul_pd(bi, ur), _mm256_mul_pd(br, ui));
    Store4(sumRe + j + half, _mm256_sub_pd(ar, tr));
    Store4(sumIm + j + half, _mm256_sub_pd(ai, ti));
    const __m128 scaledRe = _mm_mul_ps(_mm256_cvtpd_ps(Sum4(ar, tr)), factor);
    const __m128 scaledIm = _mm_mul_ps(_mm256_cvtpd_ps(Sum4(ai, ti)), factor);
    _mm_storeu_ps(re + j, scaledRe);
    _mm_storeu_ps(im + j, scaledIm);
    const __m256d r = _mm256_cvtps_pd(scaledRe);
    const __m256d i = _mm256_cvtps_pd(scaledIm);
    Store4(mag + j, _mm256_sqrt_pd(Sum4(_mm256_mul_pd(i, i), _mm256_mul_pd(r, r))));
  }
  const int32_t scaled = j;
  for (; j < half; j += 4) {
    Butterfly4(FftChannel{sumRe, sumIm}, j, half, _mm256_loadu_pd(wr + j), _mm256_loadu_pd(wi + j));
  }
  for (int32_t b = scaled; b < kept; ++b) {
    re[b] = static_cast<float>(static_cast<double>(re[b + 1]) * scale);
    im[b] = static_cast<float>(static_cast<double>(im[b + 1]) * scale);
    const auto r = static_cast<double>(re[b]);
    const auto i = static_cast<double>(im[b]);
    mag[b] = static_cast<float>(std::sqrt(i * i + r * r));
  }
}

// The first two stages of one channel straight from sixteen bit-reversed samples, without the
// first stage's values going through memory. The first stage's sums s and differences d of
// neighbouring samples are exact integers with imaginary parts 0. In each group of four
// positions (s, d, s', d') the second stage's first twiddle is exactly 1 + 0i, so s + s' and
// s - s' are exact integers too, with imaginary parts 0. Only d' meets a twiddle w that is not
// trivial, and with the zero imaginary parts the formula's other products are zeros that
// change no result, signs of zero included: the outputs are d + d'·Re w and d - d'·Re w, and
// 0 + d'·Im w and 0 - d'·Im w, rounded to float. Four groups fill one vector.
// Swaps the middle two 64-bit elements.
VS_AVX2 inline __m256 InOrder(__m256 pairs) {
  return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(pairs), 0xD8));
}

VS_AVX2 inline void FirstStages16(const int16_t* in, float* re, float* im, __m256d ur, __m256d ui) {
  const __m256i samples = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  // pmaddwd over neighbouring pairs: with (1, 1) it gives their sums, with (1, -1) their
  // differences: s0 s1 s2 s3 | s4 s5 s6 s7, d0 .. d7 likewise. Group g holds pairs 2g, 2g + 1.
  const __m256i s = _mm256_madd_epi16(samples, _mm256_set1_epi32(0x00010001));
  const __m256i d =
      _mm256_madd_epi16(samples, _mm256_set1_epi32(static_cast<int32_t>(0xFFFF0001u)));
  // The four groups' s + s' in the lower half and their s - s' in the upper, as floats.
  const __m256i sumsAndDifferences = _mm256_permutevar8x32_epi32(
      _mm256_blend_epi32(_mm256_hadd_epi32(s, s), _mm256_hsub_epi32(s, s), 0xCC),
      _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
  const __m256 plain = _mm256_cvtepi32_ps(sumsAndDifferences);
  // The groups' d and d', each in one 128-bit half.
  const __m256i evenOdd = _mm256_permutevar8x32_epi32(d, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
  const __m256d dr = _mm256_cvtepi32_pd(_mm256_castsi256_si128(evenOdd));
  const __m256d br = _mm256_cvtepi32_pd(_mm256_extracti128_si256(evenOdd, 1));
  const __m256d tr = _mm256_mul_pd(br, ur);
  const __m256d ti = _mm256_mul_pd(br, ui);
  const __m256 twiddled =
      _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(Sum4(dr, tr))),
                           _mm256_cvtpd_ps(_mm256_sub_pd(dr, tr)), 1);
  // Rounding is symmetric, so 0 - ti rounds to the negated sum, except that it gives +0 where
  // the sum is a zero of either sign: just what 0 - sum gives in float.
  const __m128 sumIm = _mm256_cvtpd_ps(Sum4(_mm256_setzero_pd(), ti));
  const __m128 differenceIm = _mm_sub_ps(_mm_setzero_ps(), sumIm);
  const __m256 twiddledIm = _mm256_insertf128_ps(_mm256_castps128_ps256(sumIm), differenceIm, 1);
  // Group g's positions are (plain sum, twiddled sum, plain difference, twiddled difference)
  // of lane g of each half. Interleaving gives the pairs of groups 0, 1 and of 2, 3 with the
  // sums' pairs in the lower half and the differences' in the upper; swapping the middle
  // 64-bit elements puts them in position order.
  const __m256 zero = _mm256_setzero_ps();
  _mm256_storeu_ps(re, InOrder(_mm256_unpacklo_ps(plain, twiddled)));
  _mm256_storeu_ps(re + 8, InOrder(_mm256_unpackhi_ps(plain, twiddled)));
  _mm256_storeu_ps(im, InOrder(_mm256_unpacklo_ps(zero, twiddledIm)));
  _mm256_storeu_ps(im + 8, InOrder(_mm256_unpackhi_ps(zero, twiddledIm)));
}

VS_AVX2 void FirstStages(const int16_t* in, FftChannel c, const double* wr, const double* wi,
                         int32_t n) {
  const __m256d ur = _mm256_set1_pd(wr[1]);
  const __m256d ui = _mm256_set1_pd(wi[1]);
  for (int32_t at = 0; at < n; at += 16) {
    FirstStages16(in + at, c.re + at, c.im + at, ur, ui);
  }
}

}  // namespace

VS_AVX2 void FirstTwoStages(const int16_t* in, FftChannel c, const double* twiddleRe,
                            const double* twiddleIm, int32_t n) {
  FirstStages(in, c, twiddleRe, twiddleIm, n);
}

VS_AVX2 void ButterflyStage(FftChannel c, const double* twiddleRe, const double* twiddleIm,
                            int32_t n, int32_t half) {
  Stage4(c, twiddleRe, twiddleIm, n, half);
}

VS_AVX2 void LastStageScaledMagnitudes(FftChannel c, const double* twiddleRe,
                                       const double* twiddleIm, int32_t n, int32_t kept,
                                       double scale, float* mag) {
  LastStage4(c.re - 1, c.im - 1, twiddleRe, twiddleIm, n / 2, kept, scale, mag);
}

}  // namespace avx2
}  // namespace vscope
