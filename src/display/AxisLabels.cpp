/*
 * Formats axis text: numbers padded then cut to three characters, and amplitude labels looked up
 * in a fixed percentage table.
 */
#include "display/AxisLabels.h"

#include <array>
#include <cstdio>
#include <utility>

namespace vscope {

std::string AxisLabel(double value, bool oneDecimal) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%3.*f", oneDecimal ? 1 : 0, value);
  // Longer text is cut: 12.5 with one decimal gives "12.5" and then "12.", and 1000 gives "100".
  return std::string(text.data()).substr(0, 3);
}

std::string AmpLabel(int32_t percent) {
  static constexpr std::array<std::pair<int32_t, const char*>, 7> kLabels{{
      {100, "33k"},
      {50, "16k"},
      {20, "6.5k"},
      {10, "3.3k"},
      {5, "1.6k"},
      {2, "655"},
      {1, "328"},
  }};
  for (const auto& [p, label] : kLabels) {
    if (p == percent) {
      return label;
    }
  }
  // Any percentage not in the table yields an empty label.
  return {};
}

}  // namespace vscope
