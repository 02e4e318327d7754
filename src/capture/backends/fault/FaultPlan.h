#pragma once

// Faults injected into the recording layer on purpose, to see the capture survive them: in the
// tests, and in soak runs of the program through VANTOR_SCOPE_AUDIO=faulty:PLAN:INNER.
//
// A plan is written as comma-separated settings, each optional (an empty plan injects nothing):
//   open=N      every Nth open of a device is refused, as by a device another program holds
//               (1: every open)
//   vanish=MS   every opened input disappears after MS milliseconds of audio, as an unplugged
//               USB device does
//   overrun=MS  every MS milliseconds of audio, an overrun loses the next 250 ms of it
//   short=N     every read of the input delivers at most N frames
//   shortbuf=N  every Nth buffer handed to the device comes back at once with half of it
//               recorded, as from a driver that gives a buffer back early

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vscope {

struct FaultPlan {
  uint32_t failOpenEvery = 0;     // 0: no open fails
  uint32_t vanishAfterMs = 0;     // 0: the input stays
  uint32_t overrunEveryMs = 0;    // 0: no overruns
  uint32_t overrunLostMs = 250;   // audio lost in each overrun
  uint32_t shortReadFrames = 0;   // 0: reads are not cut short
  uint32_t shortBufferEvery = 0;  // 0: every buffer is filled whole
};

// The plan the text describes, or nothing with the reason in `error`.
std::optional<FaultPlan> ParseFaultPlan(std::string_view text, std::string& error);

// Frames in `ms` milliseconds at `rate` frames per second.
inline uint64_t FramesIn(uint32_t ms, uint32_t rate) {
  return uint64_t{ms} * rate / 1000;
}

}  // namespace vscope
