// The four-lane butterfly that the AVX2 loops use in every stage and the AVX-512 loops in the
// stage too short for eight: four doubles a vector, each value widened from float on its load
// and rounded back to float on its store, as the plain loop rounds its stores. Included inside
// a kernel file's own namespace after it defines VS_FOUR_LANES as the target attribute of its
// instruction set (which includes FMA), so that each file gets a copy built for that set alone.
// No include guard: each kernel file includes it once, in a namespace of its own.

VS_FOUR_LANES inline __m256d Load4(const float* p) {
  return _mm256_cvtps_pd(_mm_loadu_ps(p));
}
VS_FOUR_LANES inline void Store4(float* p, __m256d v) {
  _mm_storeu_ps(p, _mm256_cvtpd_ps(v));
}

// a + b and a - b, each with the one rounding of the plain sum or difference, on the
// multiply-add unit: the product with exactly 1.0 is the operand itself, exact and with its
// sign of zero, so the fused operation rounds exactly the value the plain add rounds, and an
// exact zero takes the sign the plain add gives it. Nothing is fused into a product here: the
// unit is only a second adder. The processor's adders are busy with the conversions back to
// float, the multiply units are not, and taking some of the sums there makes a stage faster.
VS_FOUR_LANES inline __m256d Sum4(__m256d a, __m256d b) {
  return _mm256_fmadd_pd(a, _mm256_set1_pd(1.0), b);
}
VS_FOUR_LANES inline __m256d Difference4(__m256d a, __m256d b) {
  return _mm256_fnmadd_pd(b, _mm256_set1_pd(1.0), a);
}

// Butterflies on positions at..at+3 and at+half..at+half+3 of one channel. The twiddle
// products' sum and difference and the two sums go to the multiply-add unit, the two
// differences stay on the adders: that shares the work out best.
VS_FOUR_LANES inline void Butterfly4(FftChannel c, int32_t at, int32_t half, __m256d ur,
                                     __m256d ui) {
  float* re = c.re + at;
  float* im = c.im + at;
  const __m256d ar = Load4(re);
  const __m256d ai = Load4(im);
  const __m256d br = Load4(re + half);
  const __m256d bi = Load4(im + half);
  const __m256d tr = Difference4(_mm256_mul_pd(br, ur), _mm256_mul_pd(bi, ui));
  const __m256d ti = Sum4(_mm256_mul_pd(bi, ur), _mm256_mul_pd(br, ui));
  Store4(re + half, _mm256_sub_pd(ar, tr));
  Store4(im + half, _mm256_sub_pd(ai, ti));
  Store4(re, Sum4(ar, tr));
  Store4(im, Sum4(ai, ti));
}
