#include "analysis/Trigger.h"

#include <cstdint>

#include "state/Rounding.h"

namespace vscope {
namespace {

// Walks one channel window towards a rising zero crossing: armed by a negative sample, found
// at the first non-negative sample after it. Position 0 is never examined.
struct CrossingSearch {
  bool armed = false;
  bool found = false;

  // Returns true exactly once, at the position of the crossing.
  bool Step(int16_t sample) {
    if (!found && !armed && sample < 0) {
      armed = true;
    }
    if (!found && armed && sample >= 0) {
      found = true;
      return true;
    }
    return false;
  }
};

}  // namespace

void FindTrigger(ScopeState& s) {
  s.Trigger1 = 1;
  s.Trigger2 = 1;
  if (!s.SyncCh1 && !s.SyncCh2) {
    return;
  }
  // The first 50 ms: 1102 positions at 22050 Hz (the double product is exactly 1102.5 and
  // rounds to even), 2205 at 44100 Hz. A rate whose 50 ms would run past the window is not
  // one a capture uses; it is searched nowhere rather than read out of bounds.
  const int32_t m = nearest(static_cast<double>(s.SampleRate) * 0.05);
  if (m <= 0 || m >= WindowLength) {
    return;
  }

  // In the single-channel modes one crossing places both traces, so they keep their true
  // time relation; with both switches on each channel is aligned on its own crossing.
  const bool independent = s.SyncCh1 && s.SyncCh2;
  CrossingSearch ch1;
  CrossingSearch ch2;
  for (int32_t p = 1; p <= m; ++p) {
    if (s.SyncCh1 && ch1.Step(s.Ch1Samples[p])) {
      s.Trigger1 = p;
      if (!independent) {
        s.Trigger2 = p;
      }
    }
    if (s.SyncCh2 && ch2.Step(s.Ch2Samples[p])) {
      s.Trigger2 = p;
      if (!independent) {
        s.Trigger1 = p;
      }
    }
  }
}

}  // namespace vscope
