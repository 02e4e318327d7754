#include "settings/IniInteger.h"

#include <charconv>

#include "settings/IniText.h"

namespace vscope {

std::optional<int32_t> ParseIniInteger(std::string_view text) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.starts_with('$')) {
    base = 16;
    text.remove_prefix(1);
  }
  // from_chars would take a second sign here; only digits may follow the prefix.
  if (text.empty() || text.front() == '-' || text.front() == '+') {
    return std::nullopt;
  }
  // The magnitude is parsed wider so that -2147483648 (and -0x80000000) still fit.
  int64_t magnitude = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, magnitude, base);
  if (error != std::errc() || stop != end) {
    return std::nullopt;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

std::string FormatIniInteger(int32_t value) {
  return std::to_string(value);
}

}  // namespace vscope
