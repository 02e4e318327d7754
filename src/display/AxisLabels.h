#pragma once

#include <cstdint>
#include <string>

namespace vscope {

// A number right-aligned in a field of 3 characters, with no or one decimal, then cut to its
// first 3 characters: "  2", " 20", "100", "0.5".
std::string AxisLabel(double value, bool oneDecimal);

// The full-scale amplitude, 32767 x percent / 100 abbreviated ("33k", "6.5k", "328"), for the
// percentages of the amplitude sliders; empty for any other value.
std::string AmpLabel(int32_t percent);

}  // namespace vscope
