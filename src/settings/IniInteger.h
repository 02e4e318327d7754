#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vscope {

// Reads an INI value as a signed 32-bit integer: an optional sign, then decimal digits or hex
// digits after a "0x", "0X" or "$" prefix; blanks around the text are ignored. Anything else
// (an empty text, stray characters, a value outside the 32-bit range) gives no value.
std::optional<int32_t> ParseIniInteger(std::string_view text);

// The written form: signed decimal without leading zeros or grouping.
std::string FormatIniInteger(int32_t value);

}  // namespace vscope
