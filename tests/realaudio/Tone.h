#pragma once

// The test tone the sound server plays while the real-audio tests record: a different
// frequency and level on each channel, so a swapped or mixed channel shows at once.

#include <cstdint>

namespace vscope::testing {

inline constexpr uint32_t kToneRate = 44100;
inline constexpr double kLeftHz = 1000.0;
inline constexpr double kRightHz = 3000.0;
inline constexpr double kLeftAmplitude = 12000.0;
inline constexpr double kRightAmplitude = 8000.0;

}  // namespace vscope::testing
