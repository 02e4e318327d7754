#include "analysis/FftKernelsWide.h"

// GCC's AVX-512 conversions start from a deliberately undefined register, which its own
// analysis then reports as maybe uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include <cmath>

// The eight-lane loops: the plain loop's arithmetic on eight independent butterflies (or bins)
// at once, built for AVX-512 alone. Vector adds, subtracts, multiplies and square roots round
// exactly like their scalar forms, and with contraction off none of them fuse, so the lanes
// give the bits the plain loop gives.

namespace vscope {
namespace avx512 {
namespace {

#define VS_WIDE __attribute__((target("avx512f,fma")))

// --- Four lanes: AVX, for the stage too short for eight ---

#define VS_FOUR_LANES VS_WIDE
#include "analysis/FftFourLanes.h"

VS_WIDE void Stage4(FftChannel c, const double* wr, const double* wi, int32_t n) {
  const __m256d ur = _mm256_loadu_pd(wr);
  const __m256d ui = _mm256_loadu_pd(wi);
  for (int32_t group = 0; group < n; group += 8) {
    Butterfly4(c, group, 4, ur, ui);
  }
}

// --- Eight lanes: AVX-512 ---

VS_WIDE inline __m512d Load8(const float* p) {
  return _mm512_cvtps_pd(_mm256_loadu_ps(p));
}
VS_WIDE inline void Store8(float* p, __m512d v) {
  _mm256_storeu_ps(p, _mm512_cvtpd_ps(v));
}

VS_WIDE inline void Butterfly8(FftChannel c, int32_t at, int32_t half, __m512d ur, __m512d ui) {
  float* re = c.re + at;
  float* im = c.im + at;
  const __m512d ar = Load8(re);
  const __m512d ai = Load8(im);
  const __m512d br = Load8(re + half);
  const __m512d bi = Load8(im + half);
  const __m512d tr = _mm512_sub_pd(_mm512_mul_pd(br, ur), _mm512_mul_pd(bi, ui));
  const __m512d ti = _mm512_add_pd(_mm512_mul_pd(bi, ur), _mm512_mul_pd(br, ui));
  Store8(re + half, _mm512_sub_pd(ar, tr));
  Store8(im + half, _mm512_sub_pd(ai, ti));
  Store8(re, _mm512_add_pd(ar, tr));
  Store8(im, _mm512_add_pd(ai, ti));
}

VS_WIDE void Stage8(FftChannel c, const double* wr, const double* wi, int32_t n, int32_t half) {
  for (int32_t group = 0; group < n; group += 2 * half) {
    for (int32_t j = 0; j < half; j += 8) {
      Butterfly8(c, group + j, half, _mm512_loadu_pd(wr + j), _mm512_loadu_pd(wi + j));
    }
  }
}

// The last stage, one channel, with the scaling and the magnitudes of the kept bins folded in:
// while a bin's sum is still in a register it is rounded to float as the stage stores it, then
// scaled and rounded as the scaling stores it one position lower, then its magnitude taken.
// `re` and `im` start at position 0, so bin b's sum belongs at position b + 1 and its scaled
// value at position b. The vector steps stop short of bin kept - 1, so every position they
// leave without the stage's sum is one that a later scaled value overwrites.
// The scale is a power of two (2/n), so the float itself times it in single precision is the
// one rounding of the same exact product that the scaling's double product rounds once: the
// same float, without going through double and back.
VS_WIDE void LastStage8(float* re, float* im, const double* wr, const double* wi, int32_t half,
                        int32_t kept, double scale, float* mag) {
  const __m256 factor = _mm256_set1_ps(static_cast<float>(scale));
  float* sumRe = re + 1;
  float* sumIm = im + 1;
  int32_t j = 0;
  for (; j + 8 < kept; j += 8) {
    const __m512d ur = _mm512_loadu_pd(wr + j);
    const __m512d ui = _mm512_loadu_pd(wi + j);
    const __m512d ar = Load8(sumRe + j);
    const __m512d ai = Load8(sumIm + j);
    const __m512d br = Load8(sumRe + j + half);
    const __m512d bi = Load8(sumIm + j + half);
    const __m512d tr = _mm512_sub_pd(_mm512_mul_pd(br, ur), _mm512_mul_pd(bi, ui));
    const __m512d ti = _mm512_add_pd(_mm512_mul_pd(bi, ur), _mm512_mul_pd(br, ui));
    Store8(sumRe + j + half, _mm512_sub_pd(ar, tr));
    Store8(sumIm + j + half, _mm512_sub_pd(ai, ti));
    const __m256 sr = _mm512_cvtpd_ps(_mm512_add_pd(ar, tr));
    const __m256 si = _mm512_cvtpd_ps(_mm512_add_pd(ai, ti));
    const __m256 scaledRe = _mm256_mul_ps(sr, factor);
    const __m256 scaledIm = _mm256_mul_ps(si, factor);
    _mm256_storeu_ps(re + j, scaledRe);
    _mm256_storeu_ps(im + j, scaledIm);
    const __m512d r = _mm512_cvtps_pd(scaledRe);
    const __m512d i = _mm512_cvtps_pd(scaledIm);
    Store8(mag + j, _mm512_sqrt_pd(_mm512_add_pd(_mm512_mul_pd(i, i), _mm512_mul_pd(r, r))));
  }
  const int32_t scaled = j;
  for (; j < half; j += 8) {
    Butterfly8(FftChannel{sumRe, sumIm}, j, half, _mm512_loadu_pd(wr + j), _mm512_loadu_pd(wi + j));
  }
  for (int32_t b = scaled; b < kept; ++b) {
    re[b] = static_cast<float>(static_cast<double>(re[b + 1]) * scale);
    im[b] = static_cast<float>(static_cast<double>(im[b + 1]) * scale);
    const auto r = static_cast<double>(re[b]);
    const auto i = static_cast<double>(im[b]);
    mag[b] = static_cast<float>(std::sqrt(i * i + r * r));
  }
}

// Eight doubles each rounded to float, `low` in the lower half and `high` in the upper.
VS_WIDE inline __m512 Pack(__m512d low, __m512d high) {
  return _mm512_castpd_ps(
      _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(_mm512_cvtpd_ps(low))),
                         _mm256_castps_pd(_mm512_cvtpd_ps(high)), 1));
}

// The first two stages of one channel straight from sixteen bit-reversed samples, without the
// first stage's values going through memory. The first stage's sums and differences of
// neighbouring samples are exact integers with imaginary parts 0, so they are what the first
// stage would store; the second stage then runs on them with those zero imaginary parts in
// the same formula. Each group of four positions is (a, a + 1, b, b + 1): the eight a-values
// and the eight b-values each fill one vector, the twiddles alternating between the stage's
// two, and the sums and differences are put back in position order on the way out.
VS_WIDE inline void FirstStages16(const int16_t* in, float* re, float* im, __m512d ur, __m512d ui) {
  const __m512i join = _mm512_setr_epi32(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  const __m256i pairs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  const __m256i sums = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010001));
  const __m256i differences =
      _mm256_madd_epi16(pairs, _mm256_set1_epi32(static_cast<int32_t>(0xFFFF0001u)));
  // (sum, difference) of pair k, as one 64-bit element q_k: low = q0 q1 | q4 q5 and
  // high = q2 q3 | q6 q7 per 128-bit half, so a = q0 q2 q4 q6 and b = q1 q3 q5 q7.
  const __m256i low = _mm256_unpacklo_epi32(sums, differences);
  const __m256i high = _mm256_unpackhi_epi32(sums, differences);
  const __m512d ar = _mm512_cvtepi32_pd(_mm256_unpacklo_epi64(low, high));
  const __m512d br = _mm512_cvtepi32_pd(_mm256_unpackhi_epi64(low, high));
  const __m512d ai = _mm512_setzero_pd();
  const __m512d bi = _mm512_setzero_pd();
  const __m512d tr = _mm512_sub_pd(_mm512_mul_pd(br, ur), _mm512_mul_pd(bi, ui));
  const __m512d ti = _mm512_add_pd(_mm512_mul_pd(bi, ur), _mm512_mul_pd(br, ui));
  _mm512_storeu_ps(re,
                   _mm512_permutexvar_ps(join, Pack(_mm512_add_pd(ar, tr), _mm512_sub_pd(ar, tr))));
  _mm512_storeu_ps(im,
                   _mm512_permutexvar_ps(join, Pack(_mm512_add_pd(ai, ti), _mm512_sub_pd(ai, ti))));
}

VS_WIDE void FirstStages(const int16_t* in, FftChannel c, const double* wr, const double* wi,
                         int32_t n) {
  const __m512d ur = _mm512_setr_pd(wr[0], wr[1], wr[0], wr[1], wr[0], wr[1], wr[0], wr[1]);
  const __m512d ui = _mm512_setr_pd(wi[0], wi[1], wi[0], wi[1], wi[0], wi[1], wi[0], wi[1]);
  for (int32_t at = 0; at < n; at += 16) {
    FirstStages16(in + at, c.re + at, c.im + at, ur, ui);
  }
}

}  // namespace

VS_WIDE void FirstTwoStages(const int16_t* in, FftChannel c, const double* twiddleRe,
                            const double* twiddleIm, int32_t n) {
  FirstStages(in, c, twiddleRe, twiddleIm, n);
}

VS_WIDE void ButterflyStage(FftChannel c, const double* twiddleRe, const double* twiddleIm,
                            int32_t n, int32_t half) {
  if (half >= 8) {
    Stage8(c, twiddleRe, twiddleIm, n, half);
  } else {
    Stage4(c, twiddleRe, twiddleIm, n);
  }
}

VS_WIDE void LastStageScaledMagnitudes(FftChannel c, const double* twiddleRe,
                                       const double* twiddleIm, int32_t n, int32_t kept,
                                       double scale, float* mag) {
  LastStage8(c.re - 1, c.im - 1, twiddleRe, twiddleIm, n / 2, kept, scale, mag);
}

}  // namespace avx512
}  // namespace vscope
