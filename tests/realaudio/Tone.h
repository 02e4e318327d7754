#pragma once

// The test tones the sound servers play while the real-audio tests record: a different
// frequency and level on each channel, so a swapped or mixed channel shows at once. The first
// pair plays into the sink whose monitor is the default source, the second into the other.

#include <cstdint>

namespace vscope::testing {

inline constexpr uint32_t kToneRate = 44100;

struct TonePair {
  double leftHz;
  double rightHz;
  double leftAmplitude;
  double rightAmplitude;
};
inline constexpr TonePair kToneA{1000.0, 3000.0, 12000.0, 8000.0};
inline constexpr TonePair kToneB{2000.0, 500.0, 10000.0, 6000.0};

inline constexpr double kLeftHz = kToneA.leftHz;
inline constexpr double kRightHz = kToneA.rightHz;
inline constexpr double kLeftAmplitude = kToneA.leftAmplitude;
inline constexpr double kRightAmplitude = kToneA.rightAmplitude;

}  // namespace vscope::testing
