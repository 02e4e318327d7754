#pragma once

// Test signals that give the trigger and the spectrum something to find, identical on every
// run: channel 1 a 1 kHz sine with its 2nd, 3rd and 5th harmonics, channel 2 a 440 Hz square
// wave on a DC offset. Unpaced: it delivers any amount at once.

#include <array>
#include <cstddef>
#include <cstdint>

#include "capture/recording/RecordingService.h"

namespace vscope {

struct SimHarmonic {
  uint32_t multiple;  // of the fundamental
  int32_t amplitude;  // peak, sample units
};
inline constexpr uint32_t SimFundamentalHz = 1000;
inline constexpr std::array<SimHarmonic, 4> SimHarmonics{
    {{1, 12000}, {2, 6000}, {3, 4000}, {5, 2000}}};
inline constexpr uint32_t SimSquareHz = 440;
inline constexpr int32_t SimSquareAmplitude = 8000;
inline constexpr int32_t SimSquareOffset = 2000;

class SimSignalSource : public FrameSource {
 public:
  explicit SimSignalSource(uint32_t sampleRate);
  ReadResult Read(int16_t* dst, size_t frames) override;

  // Sample of frame n (counted from the first frame read) at the given rate.
  static int16_t Channel1(uint64_t n, uint32_t sampleRate);
  static int16_t Channel2(uint64_t n, uint32_t sampleRate);

 private:
  uint32_t rate_;
  uint64_t next_ = 0;
};

}  // namespace vscope
