// The four-lane butterfly that the AVX2 loops use in every stage and the AVX-512 loops in the
// stage too short for eight: four doubles a vector, each value widened from float on its load
// and rounded back to float on its store, as the plain loop rounds its stores. Included inside
// a kernel file's own namespace after it defines VS_FOUR_LANES as the target attribute of its
// instruction set, so that each file gets a copy built for that set alone.
// No include guard: each kernel file includes it once, in a namespace of its own.

VS_FOUR_LANES inline __m256d Load4(const float* p) {
  return _mm256_cvtps_pd(_mm_loadu_ps(p));
}
VS_FOUR_LANES inline void Store4(float* p, __m256d v) {
  _mm_storeu_ps(p, _mm256_cvtpd_ps(v));
}

// Butterflies on positions at..at+3 and at+half..at+half+3 of one channel.
VS_FOUR_LANES inline void Butterfly4(FftChannel c, int32_t at, int32_t half, __m256d ur,
                                     __m256d ui) {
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
