#include "analysis/FftTables.h"

#include <cmath>

namespace vscope {
namespace {

// The angle constant of the transform. Its twiddle factors are built from this value rather
// than full-precision pi, which shifts every bin above 0 very slightly.
constexpr double Pi = 3.1416;

FftTables Build(int32_t size) {
  FftTables t;
  t.size = size;
  int32_t stages = 0;
  while ((1 << stages) < size) {
    ++stages;
  }
  t.source.resize(static_cast<size_t>(size));
  for (int32_t q = 0; q < size; ++q) {
    int32_t r = 0;
    for (int32_t bit = 0; bit < stages; ++bit) {
      r |= ((q >> bit) & 1) << (stages - 1 - bit);
    }
    t.source[static_cast<size_t>(q)] = 1 + r;
  }
  // One cosine and one sine per stage; the stage's other factors come from the complex
  // recurrence, in the order the plain loop advances it, so they carry the same rounding.
  t.twiddleRe.resize(static_cast<size_t>(size));
  t.twiddleIm.resize(static_cast<size_t>(size));
  for (int32_t half = 1; half < size; half *= 2) {
    const double wr = std::cos(Pi / half);
    const double wi = -std::sin(Pi / half);
    double ur = 1.0;
    double ui = 0.0;
    for (int32_t j = 0; j < half; ++j) {
      t.twiddleRe[static_cast<size_t>(half - 1 + j)] = ur;
      t.twiddleIm[static_cast<size_t>(half - 1 + j)] = ui;
      const double nextUr = ur * wr - ui * wi;
      ui = ui * wr + ur * wi;
      ur = nextUr;
    }
  }
  return t;
}

}  // namespace

const FftTables& FftTablesFor(int32_t size) {
  static const FftTables small = Build(2048);
  static const FftTables large = Build(4096);
  return size == 2048 ? small : large;
}

}  // namespace vscope
