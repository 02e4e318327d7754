#pragma once

// The transform widths a benchmark measures: every one this processor runs, or those that
// `--widths=sse2,avx2,...` names. A width the processor lacks is reported and left out, never
// run.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/FftWidth.h"

namespace vscope {

// Takes `--widths=LIST` out of the arguments (after the benchmark library has taken its own).
// Returns false, having said why, for a name that is no width.
inline bool TakeWidthsArgument(int& argc, char** argv, std::vector<FftWidth>& widths) {
  constexpr char Prefix[] = "--widths=";
  std::vector<FftWidth> asked(std::begin(AllFftWidths), std::end(AllFftWidths));
  int kept = 1;
  for (int k = 1; k < argc; ++k) {
    if (std::strncmp(argv[k], Prefix, sizeof(Prefix) - 1) != 0) {
      argv[kept++] = argv[k];
      continue;
    }
    asked.clear();
    std::string list = argv[k] + sizeof(Prefix) - 1;
    size_t start = 0;
    while (start <= list.size()) {
      const size_t comma = std::min(list.find(',', start), list.size());
      const std::string name = list.substr(start, comma - start);
      const auto width = FftWidthNamed(name);
      if (!width) {
        std::fprintf(stderr, "unknown width \"%s\" (sse2, avx2, avx512)\n", name.c_str());
        return false;
      }
      asked.push_back(*width);
      start = comma + 1;
    }
  }
  argc = kept;
  widths.clear();
  for (FftWidth width : asked) {
    const std::string missing = FftWidthMissing(width);
    if (missing.empty()) {
      widths.push_back(width);
    } else {
      std::printf("%s: skipped, %s\n", FftWidthName(width), missing.c_str());
    }
  }
  return true;
}

}  // namespace vscope
