/*
 * Fits DC plus a cosine and sine pair at each harmonic to the samples by least squares, all in
 * long double. It accumulates the normal equations over every sample, solves them by Gauss-Jordan
 * elimination with partial pivoting, and turns each cosine/sine coefficient pair into a phase-free
 * amplitude. A second pass over the samples rebuilds the model and returns the mean square of what
 * it leaves.
 */
#include "analysis/measure/MeasurementReference.h"

#include <cmath>
#include <numbers>

namespace vscope {

FittedTones FitTones(std::span<const int16_t> samples, double cyclesPerSample, int harmonics) {
  // One DC column plus two per harmonic; 10 harmonics give 21. The normal matrix carries one extra
  // column for the right-hand side.
  const size_t columns = 1 + 2 * static_cast<size_t>(harmonics);
  std::vector<std::vector<long double>> normal(columns, std::vector<long double>(columns + 1));
  std::vector<long double> row(columns);
  // Fills row with the basis values at sample n: row[0] = 1, row[2h-1] = cos, row[2h] = sin of
  // harmonic h.
  auto basis = [&](size_t n) {
    row[0] = 1.0L;
    for (int h = 1; h <= harmonics; ++h) {
      const long double phase = 2.0L * std::numbers::pi_v<long double> * h * cyclesPerSample *
                                static_cast<long double>(n);
      row[2 * h - 1] = std::cos(phase);
      row[2 * h] = std::sin(phase);
    }
  };
  for (size_t n = 0; n < samples.size(); ++n) {
    basis(n);
    for (size_t i = 0; i < columns; ++i) {
      // Only the upper triangle is accumulated, because the matrix is symmetric. The loop at 424
      // mirrors it.
      for (size_t j = i; j < columns; ++j) {
        normal[i][j] += row[i] * row[j];
      }
      normal[i][columns] += row[i] * samples[n];
    }
  }
  for (size_t i = 0; i < columns; ++i) {
    for (size_t j = 0; j < i; ++j) {
      normal[i][j] = normal[j][i];
    }
  }
  // Gauss-Jordan with partial pivoting on the normal equations.
  for (size_t c = 0; c < columns; ++c) {
    size_t pivot = c;
    for (size_t r = c + 1; r < columns; ++r) {
      if (std::fabs(normal[r][c]) > std::fabs(normal[pivot][c])) {
        pivot = r;
      }
    }
    std::swap(normal[c], normal[pivot]);
    for (size_t r = 0; r < columns; ++r) {
      if (r != c) {
        const long double f = normal[r][c] / normal[c][c];
        for (size_t k = c; k <= columns; ++k) {
          normal[r][k] -= f * normal[c][k];
        }
      }
    }
  }
  std::vector<long double> coef(columns);
  for (size_t c = 0; c < columns; ++c) {
    coef[c] = normal[c][columns] / normal[c][c];
  }
  FittedTones fit;
  fit.dc = coef[0];
  for (int h = 1; h <= harmonics; ++h) {
    // The peak amplitude of the tone at harmonic h, whatever its phase.
    fit.amplitude.push_back(std::hypot(coef[2 * h - 1], coef[2 * h]));
  }
  long double residual = 0.0L;
  for (size_t n = 0; n < samples.size(); ++n) {
    basis(n);
    long double model = 0.0L;
    for (size_t c = 0; c < columns; ++c) {
      model += coef[c] * row[c];
    }
    const long double e = samples[n] - model;
    residual += e * e;
  }
  // The residual is averaged over the sample count, giving the power the fit leaves per sample.
  fit.residualMeanSquare = residual / static_cast<long double>(samples.size());
  return fit;
}

}  // namespace vscope
