#include "analysis/measure/MeasureFft.h"

#include <cmath>
#include <numbers>

namespace vscope {
namespace {

// The tables of the last size used on this thread: a capture keeps one size for thousands of
// frames, so they are made once.
struct Twiddles {
  int32_t size = 0;
  std::vector<std::complex<double>> factors;  // e^(-2 pi i k / size), k < size / 2
};

const std::vector<std::complex<double>>& TwiddlesFor(int32_t size) {
  thread_local Twiddles cached;
  if (cached.size != size) {
    cached.size = size;
    cached.factors.resize(static_cast<size_t>(size / 2));
    for (int32_t k = 0; k < size / 2; ++k) {
      const double angle = -2.0 * std::numbers::pi * k / size;
      cached.factors[static_cast<size_t>(k)] = {std::cos(angle), std::sin(angle)};
    }
  }
  return cached.factors;
}

}  // namespace

int32_t PowerOfTwoAtLeast(int32_t n) {
  int32_t p = 1;
  while (p < n) {
    p *= 2;
  }
  return p;
}

std::span<const double> BlackmanHarris7(int32_t length) {
  static constexpr double kTerms[] = {0.27105140069342,  -0.43329793923448, 0.21812299954311,
                                      -0.06592544638803, 0.01081174209837,  -0.00077658482522,
                                      0.00001388721735};
  thread_local std::vector<double> cached;
  if (static_cast<int32_t>(cached.size()) != length) {
    cached.assign(static_cast<size_t>(length), 0.0);
    for (int32_t n = 0; n < length; ++n) {
      const double phase = 2.0 * std::numbers::pi * n / length;
      double w = 0.0;
      for (int term = 0; term < 7; ++term) {
        w += kTerms[term] * std::cos(term * phase);
      }
      cached[static_cast<size_t>(n)] = w;
    }
  }
  return cached;
}

namespace {

// In place, data.size() a power of two dividing the twiddles' size 2 x `stride` times over.
void ForwardFft(std::vector<std::complex<double>>& data,
                const std::vector<std::complex<double>>& twiddles, int32_t stride) {
  const auto n = static_cast<int32_t>(data.size());
  for (int32_t i = 1, j = 0; i < n; ++i) {
    int32_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) {
      j ^= bit;
    }
    j ^= bit;
    if (i < j) {
      std::swap(data[static_cast<size_t>(i)], data[static_cast<size_t>(j)]);
    }
  }
  for (int32_t len = 2; len <= n; len *= 2) {
    const int32_t half = len / 2;
    const int32_t step = stride * (n / len);
    for (int32_t start = 0; start < n; start += len) {
      for (int32_t k = 0; k < half; ++k) {
        // Written out: the library's complex product checks for infinities on every call.
        const std::complex<double> w = twiddles[static_cast<size_t>(k * step)];
        std::complex<double>& b = data[static_cast<size_t>(start + k + half)];
        std::complex<double>& a = data[static_cast<size_t>(start + k)];
        const double tr = w.real() * b.real() - w.imag() * b.imag();
        const double ti = w.real() * b.imag() + w.imag() * b.real();
        b = {a.real() - tr, a.imag() - ti};
        a = {a.real() + tr, a.imag() + ti};
      }
    }
  }
}

}  // namespace

const std::vector<double>& RealPowerSpectrum(std::span<const double> x) {
  // The even samples as real parts and the odd ones as imaginary parts: one transform of half
  // the length, whose bins are then taken apart into the real signal's.
  const auto n = static_cast<int32_t>(x.size());
  const int32_t half = n / 2;
  // Kept from call to call, as the power below: fresh pages each frame cost more than the
  // transform.
  thread_local std::vector<std::complex<double>> z;
  thread_local std::vector<double> power;
  z.resize(static_cast<size_t>(half));
  for (int32_t i = 0; i < half; ++i) {
    z[static_cast<size_t>(i)] = {x[static_cast<size_t>(2 * i)], x[static_cast<size_t>(2 * i + 1)]};
  }
  const std::vector<std::complex<double>>& twiddles = TwiddlesFor(n);
  ForwardFft(z, twiddles, 2);
  power.resize(static_cast<size_t>(half + 1));
  for (int32_t k = 0; k <= half; ++k) {
    const std::complex<double> a = z[static_cast<size_t>(k % half)];
    const std::complex<double> b = std::conj(z[static_cast<size_t>((half - k) % half)]);
    const double evenRe = (a.real() + b.real()) / 2.0;
    const double evenIm = (a.imag() + b.imag()) / 2.0;
    // (a - b) / 2i
    const double oddRe = (a.imag() - b.imag()) / 2.0;
    const double oddIm = -(a.real() - b.real()) / 2.0;
    const std::complex<double> w =
        k < half ? twiddles[static_cast<size_t>(k)] : std::complex<double>(-1.0, 0.0);
    const double re = evenRe + w.real() * oddRe - w.imag() * oddIm;
    const double im = evenIm + w.real() * oddIm + w.imag() * oddRe;
    power[static_cast<size_t>(k)] = re * re + im * im;
  }
  return power;
}

}  // namespace vscope
