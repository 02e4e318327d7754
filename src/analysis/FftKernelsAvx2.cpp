#include <immintrin.h>

#include <cmath>

#include "analysis/FftKernelsWide.h"

// The four-lane loops: the plain loop's arithmetic on four independent butterflies (or bins)
// at once, built for AVX2 alone, so they run on the many processors that have it without
// AVX-512. Only separate multiplies, adds and subtracts: the instruction set is chosen without
// FMA and contraction is off, so nothing fuses. Each vector operation and each conversion
// between float and double rounds exactly like its scalar form, so the lanes give the bits the
// plain loop gives.

namespace vscope {
namespace avx2 {
namespace {

#define VS_AVX2 __attribute__((target("avx2")))

VS_AVX2 inline __m256d Load4(const float* p) {
  return _mm256_cvtps_pd(_mm_loadu_ps(p));
}
VS_AVX2 inline void Store4(float* p, __m256d v) {
  _mm_storeu_ps(p, _mm256_cvtpd_ps(v));
}

// Butterflies on positions at..at+3 and at+half..at+half+3 of one channel.
VS_AVX2 inline void Butterfly4(FftChannel c, int32_t at, int32_t half, __m256d ur, __m256d ui) {
  float* re = c.re + at;
  float* im = c.im + at;
  const __m256d ar = Load4(re);
  const __m256d ai = Load4(im);
  const __m256d br = Load4(re + half);
  const __m256d bi = Load4(im + half);
  const __m256d tr = _mm256_sub_pd(_mm256_mul_pd(br, ur), _mm256_mul_pd(bi, ui));
  const __m256d ti = _mm256_add_pd(_mm256_mul_pd(bi, ur), _mm256_mul_pd(br, ui));
  Store4(re + half, _mm256_sub_pd(ar, tr));
  Store4(im + half, _mm256_sub_pd(ai, ti));
  Store4(re, _mm256_add_pd(ar, tr));
  Store4(im, _mm256_add_pd(ai, ti));
}

VS_AVX2 void Stage4(FftChannel c, const double* wr, const double* wi, int32_t n, int32_t half) {
  for (int32_t group = 0; group < n; group += 2 * half) {
    for (int32_t j = 0; j < half; j += 4) {
      Butterfly4(c, group + j, half, _mm256_loadu_pd(wr + j), _mm256_loadu_pd(wi + j));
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
    const __m256d tr = _mm256_sub_pd(_mm256_mul_pd(br, ur), _mm256_mul_pd(bi, ui));
    const __m256d ti = _mm256_add_pd(_mm256_mul_pd(bi, ur), _mm256_mul_pd(br, ui));
    Store4(sumRe + j + half, _mm256_sub_pd(ar, tr));
    Store4(sumIm + j + half, _mm256_sub_pd(ai, ti));
    const __m128 scaledRe = _mm_mul_ps(_mm256_cvtpd_ps(_mm256_add_pd(ar, tr)), factor);
    const __m128 scaledIm = _mm_mul_ps(_mm256_cvtpd_ps(_mm256_add_pd(ai, ti)), factor);
    _mm_storeu_ps(re + j, scaledRe);
    _mm_storeu_ps(im + j, scaledIm);
    const __m256d r = _mm256_cvtps_pd(scaledRe);
    const __m256d i = _mm256_cvtps_pd(scaledIm);
    Store4(mag + j, _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(i, i), _mm256_mul_pd(r, r))));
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

// The first two stages of one channel straight from eight bit-reversed samples, without the
// first stage's values going through memory. The first stage's sums and differences of
// neighbouring samples are exact integers with imaginary parts 0, so they are what the first
// stage would store; the second stage then runs on them with those zero imaginary parts in the
// same formula. The eight positions are two groups (a, a + 1, b, b + 1): the four a-values and
// the four b-values each fill one vector, the twiddles alternating between the stage's two,
// and the sums and differences are put back in position order on the way out.
VS_AVX2 inline void FirstStages8(const int16_t* in, float* re, float* im, __m256d ur, __m256d ui) {
  const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i sums = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010001));
  const __m128i differences =
      _mm_madd_epi16(pairs, _mm_set1_epi32(static_cast<int32_t>(0xFFFF0001u)));
  // (sum, difference) of pair k as one 64-bit element q_k: low = q0 q1, high = q2 q3, so
  // a = q0 q2 and b = q1 q3.
  const __m128i low = _mm_unpacklo_epi32(sums, differences);
  const __m128i high = _mm_unpackhi_epi32(sums, differences);
  const __m256d ar = _mm256_cvtepi32_pd(_mm_unpacklo_epi64(low, high));
  const __m256d br = _mm256_cvtepi32_pd(_mm_unpackhi_epi64(low, high));
  const __m256d ai = _mm256_setzero_pd();
  const __m256d bi = _mm256_setzero_pd();
  const __m256d tr = _mm256_sub_pd(_mm256_mul_pd(br, ur), _mm256_mul_pd(bi, ui));
  const __m256d ti = _mm256_add_pd(_mm256_mul_pd(bi, ur), _mm256_mul_pd(br, ui));
  // Sums belong at positions 0, 1, 4, 5 and differences at 2, 3, 6, 7.
  const __m128 sumRe = _mm256_cvtpd_ps(_mm256_add_pd(ar, tr));
  const __m128 differenceRe = _mm256_cvtpd_ps(_mm256_sub_pd(ar, tr));
  const __m128 sumIm = _mm256_cvtpd_ps(_mm256_add_pd(ai, ti));
  const __m128 differenceIm = _mm256_cvtpd_ps(_mm256_sub_pd(ai, ti));
  _mm_storeu_ps(re, _mm_movelh_ps(sumRe, differenceRe));
  _mm_storeu_ps(re + 4, _mm_movehl_ps(differenceRe, sumRe));
  _mm_storeu_ps(im, _mm_movelh_ps(sumIm, differenceIm));
  _mm_storeu_ps(im + 4, _mm_movehl_ps(differenceIm, sumIm));
}

VS_AVX2 void FirstStages(const int16_t* in, FftChannel c, const double* wr, const double* wi,
                         int32_t n) {
  const __m256d ur = _mm256_setr_pd(wr[0], wr[1], wr[0], wr[1]);
  const __m256d ui = _mm256_setr_pd(wi[0], wi[1], wi[0], wi[1]);
  for (int32_t at = 0; at < n; at += 8) {
    FirstStages8(in + at, c.re + at, c.im + at, ur, ui);
  }
}

// The low 16 bits of each 32-bit lane of a and then of b, in lane order.
VS_AVX2 inline __m256i Low16(__m256i a, __m256i b) {
  const __m256i a16 = _mm256_srai_epi32(_mm256_slli_epi32(a, 16), 16);
  const __m256i b16 = _mm256_srai_epi32(_mm256_slli_epi32(b, 16), 16);
  // The pack interleaves the 128-bit halves: a0..3 b0..3 a4..7 b4..7.
  return _mm256_permute4x64_epi64(_mm256_packs_epi32(a16, b16), 0xD8);
}

}  // namespace

// Sixteen samples at a time: each lane reads the 32 bits starting at its sample (the window
// extends far past every source position) and keeps the low 16, which on this little-endian
// processor are the sample.
VS_AVX2 void BitReversedCopy(const int32_t* source, const int16_t* in1, const int16_t* in2,
                             int16_t* out1, int16_t* out2, int32_t n) {
  const auto* base1 = reinterpret_cast<const int*>(in1);
  const auto* base2 = reinterpret_cast<const int*>(in2);
  for (int32_t q = 0; q < n; q += 16) {
    const __m256i from = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + q));
    const __m256i from8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + q + 8));
    const __m256i a =
        Low16(_mm256_i32gather_epi32(base1, from, 2), _mm256_i32gather_epi32(base1, from8, 2));
    const __m256i b =
        Low16(_mm256_i32gather_epi32(base2, from, 2), _mm256_i32gather_epi32(base2, from8, 2));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out1 + 1 + q), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out2 + 1 + q), b);
  }
}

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
