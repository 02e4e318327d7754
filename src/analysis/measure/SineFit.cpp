#include "analysis/measure/SineFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vscope {
namespace {

constexpr int kUnknowns = 4;  // DC, cosine, sine, frequency step
using Row = std::array<double, kUnknowns>;

// Solves the 4 x 4 normal equations; false when they are singular.
bool Solve(std::array<Row, kUnknowns> a, Row b, Row& x) {
  for (int c = 0; c < kUnknowns; ++c) {
    int pivot = c;
    for (int r = c + 1; r < kUnknowns; ++r) {
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) {
        pivot = r;
      }
    }
    std::swap(a[c], a[pivot]);
    std::swap(b[c], b[pivot]);
    if (a[c][c] == 0.0) {
      return false;
    }
    for (int r = c + 1; r < kUnknowns; ++r) {
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < kUnknowns; ++k) {
        a[r][k] -= f * a[c][k];
      }
      b[r] -= f * b[c];
    }
  }
  for (int c = kUnknowns - 1; c >= 0; --c) {
    double sum = b[c];
    for (int k = c + 1; k < kUnknowns; ++k) {
      sum -= a[c][k] * x[k];
    }
    x[c] = sum / a[c][c];
  }
  return true;
}

// Calls visit(n, t, cos, sin) for every sample, t counted from the middle of the samples so
// that the frequency's column stays small beside the others.
template <typename Visit>
void Walk(size_t length, double cycles, Visit visit) {
  const double middle = (static_cast<double>(length) - 1.0) / 2.0;
  const double step = 2.0 * std::numbers::pi * cycles;
  // A fresh cosine now and then keeps the recurrence's rounding from adding up.
  constexpr size_t kRestart = 256;
  const double turnC = std::cos(step);
  const double turnS = std::sin(step);
  for (size_t block = 0; block < length; block += kRestart) {
    double c = std::cos(step * (static_cast<double>(block) - middle));
    double s = std::sin(step * (static_cast<double>(block) - middle));
    const size_t end = std::min(length, block + kRestart);
    for (size_t n = block; n < end; ++n) {
      visit(n, static_cast<double>(n) - middle, c, s);
      const double next = c * turnC - s * turnS;
      s = s * turnC + c * turnS;
      c = next;
    }
  }
}

}  // namespace

FittedSine FitSine(std::span<const int16_t> samples, double cycles) {
  FittedSine fit;
  fit.cycles = cycles;
  double a = 0.0;  // cosine and sine parts of the last fit
  double b = 0.0;
  double dc = 0.0;
  constexpr int kRounds = 4;
  // The first round fits DC and the two parts at the guessed frequency, the middle ones also
  // step the frequency, and the last fits the parts again at the frequency found.
  for (int round = 0; round < kRounds; ++round) {
    std::array<Row, kUnknowns> normal{};
    Row right{};
    const bool stepFrequency = round > 0 && round < kRounds - 1;
    Walk(samples.size(), fit.cycles, [&](size_t n, double t, double c, double s) {
      const Row row = {1.0, c, s,
                       stepFrequency ? 2.0 * std::numbers::pi * t * (b * c - a * s) : 0.0};
      for (int i = 0; i < kUnknowns; ++i) {
        for (int j = 0; j < kUnknowns; ++j) {
          normal[i][j] += row[i] * row[j];
        }
        right[i] += row[i] * samples[n];
      }
    });
    if (!stepFrequency) {
      normal[3][3] = 1.0;
    }
    Row x{};
    if (!Solve(normal, right, x)) {
      return fit;
    }
    dc = x[0];
    a = x[1];
    b = x[2];
    fit.cycles += x[3];
  }
  fit.dc = dc;
  fit.cosine = a;
  fit.sine = b;
  fit.amplitude = std::hypot(a, b);
  double residual = 0.0;
  Walk(samples.size(), fit.cycles, [&](size_t n, double, double c, double s) {
    const double e = samples[n] - (dc + a * c + b * s);
    residual += e * e;
  });
  fit.residualMeanSquare = residual / static_cast<double>(samples.size());
  fit.converged = fit.amplitude > 0.0;
  return fit;
}

std::vector<double> FitHarmonics(std::span<const int16_t> samples, const FittedSine& fundamental,
                                 int highest) {
  std::vector<double> residual(samples.size());
  Walk(samples.size(), fundamental.cycles, [&](size_t n, double, double c, double s) {
    residual[n] = samples[n] - (fundamental.dc + fundamental.cosine * c + fundamental.sine * s);
  });
  // A harmonic at the Nyquist frequency or within a bin of it has no sine part to fit.
  const double limit = 0.5 - 1.0 / static_cast<double>(samples.size());
  int count = 0;
  while (count + 2 <= highest && (count + 2) * fundamental.cycles < limit) {
    ++count;
  }
  struct Part {
    double c = 0.0;
    double s = 0.0;
  };
  struct Sums {
    double cc = 0.0;
    double ss = 0.0;
    double cs = 0.0;
    double rc = 0.0;
    double rs = 0.0;
  };
  const size_t h = static_cast<size_t>(count);
  std::vector<Part> parts(h);
  std::vector<Sums> sums(h);
  // The fundamental's cosine and sine at every sample; each harmonic's follow from them by the
  // Chebyshev recurrence, so one pass over the samples serves all harmonics.
  thread_local std::vector<double> cosine;
  thread_local std::vector<double> sine;
  cosine.resize(samples.size());
  sine.resize(samples.size());
  Walk(samples.size(), fundamental.cycles, [&](size_t n, double, double c, double s) {
    cosine[n] = c;
    sine[n] = s;
  });
  std::vector<double> hc(h);
  std::vector<double> hs(h);
  const auto harmonicsAt = [&](size_t n) {
    const double c1 = cosine[n];
    double cPrev = c1;
    double sPrev = sine[n];
    double cNow = 2.0 * c1 * c1 - 1.0;
    double sNow = 2.0 * c1 * sPrev;
    for (size_t i = 0; i < h; ++i) {
      hc[i] = cNow;
      hs[i] = sNow;
      const double cNext = 2.0 * c1 * cNow - cPrev;
      const double sNext = 2.0 * c1 * sNow - sPrev;
      cPrev = cNow;
      sPrev = sNow;
      cNow = cNext;
      sNow = sNext;
    }
  };
  // The harmonics are almost orthogonal over the samples (ten periods or more apart): each is
  // fitted to what the fundamental and the others' last fits leave, all at once, and three
  // rounds reach their joint least-squares fit to well within the rounding of the samples.
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds; ++round) {
    for (Sums& sum : sums) {
      sum.rc = 0.0;
      sum.rs = 0.0;
    }
    for (size_t n = 0; n < samples.size(); ++n) {
      harmonicsAt(n);
      for (size_t i = 0; i < h; ++i) {
        const double c = hc[i];
        const double s = hs[i];
        // What this harmonic's last fit explains counts for it again.
        const double r = residual[n] + parts[i].c * c + parts[i].s * s;
        Sums& sum = sums[i];
        if (round == 0) {
          sum.cc += c * c;
          sum.ss += s * s;
          sum.cs += c * s;
        }
        sum.rc += r * c;
        sum.rs += r * s;
      }
    }
    std::vector<Part> fitted(h);
    for (size_t i = 0; i < h; ++i) {
      const Sums& sum = sums[i];
      const double det = sum.cc * sum.ss - sum.cs * sum.cs;
      if (det != 0.0) {
        fitted[i] = {(sum.rc * sum.ss - sum.rs * sum.cs) / det,
                     (sum.rs * sum.cc - sum.rc * sum.cs) / det};
      }
    }
    for (size_t n = 0; n < samples.size(); ++n) {
      harmonicsAt(n);
      for (size_t i = 0; i < h; ++i) {
        residual[n] += (parts[i].c - fitted[i].c) * hc[i] + (parts[i].s - fitted[i].s) * hs[i];
      }
    }
    parts = fitted;
  }
  std::vector<double> amplitudes;
  for (const Part& part : parts) {
    amplitudes.push_back(std::hypot(part.c, part.s));
  }
  return amplitudes;
}

}  // namespace vscope
