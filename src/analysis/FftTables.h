#pragma once

#include <cstdint>
#include <vector>

namespace vscope {

// What every transform of one size shares: the bit-reversal permutation and the twiddle
// factors of every stage. Both are the same on every call, so they are built once per size.
struct FftTables {
  int32_t size = 0;
  // source[q] = 1 + (q with the order of its stage-count bits reversed): the window position
  // whose sample goes to transform position 1 + q.
  std::vector<int32_t> source;
  // The twiddles of the stage whose butterflies span `half` positions start at index half - 1:
  // (twiddleRe[half - 1 + j], twiddleIm[half - 1 + j]) is the accumulator's value for the
  // butterflies j positions into each group, j = 0 .. half - 1.
  std::vector<double> twiddleRe;
  std::vector<double> twiddleIm;
};

// The tables of a 2048- or 4096-point transform, built on first use.
const FftTables& FftTablesFor(int32_t size);

}  // namespace vscope
