#include "analysis/WindowExtraction.h"

#include <cstdint>
#include <iterator>

#include "state/Rounding.h"

namespace vscope {
namespace {

// Stereo frames in one 100 ms capture buffer: 2205 at 22050 Hz, 4410 at 44100 Hz.
int32_t FramesPerBuffer(const ScopeState& s) {
  return nearest(static_cast<double>(s.SampleRate) / 10.0);
}

// The recorded sample less the low 16 bits of the offset, in 16-bit arithmetic: the result
// wraps modulo 65536 into -32768..32767 and is never saturated.
int16_t LessOffset(int16_t sample, int32_t offset) {
  const auto difference =
      static_cast<uint16_t>(static_cast<uint16_t>(sample) - static_cast<uint16_t>(offset));
  return static_cast<int16_t>(difference);
}

// Copies the n frames of the buffer starting at element `source` into window positions
// `target` .. `target` + n - 1 of both channels.
void CopyBuffer(ScopeState& s, int64_t source, int32_t target, int32_t n) {
  const int16_t* frames = s.CaptureMemory.data() + source;
  for (int32_t i = 0; i < n; ++i) {
    s.Ch1Samples[target + i] = LessOffset(frames[2 * i], s.DcOffset1);
    s.Ch2Samples[target + i] = LessOffset(frames[2 * i + 1], s.DcOffset2);
  }
}

// True when n frames starting at element `start` lie inside the capture memory.
bool BufferInMemory(const ScopeState& s, int64_t start, int32_t n) {
  return start >= 0 && start + 2 * static_cast<int64_t>(n) <= std::ssize(s.CaptureMemory);
}

}  // namespace

void ExtractWindow(ScopeState& s) {
  // The acquisition loop calls this only with a complete buffer 0..9 of a running capture;
  // a state that breaks that promise leaves the windows alone rather than touching memory
  // that is not there.
  if (s.ReadyBuffer < 0 || s.ReadyBuffer >= BufferCount || s.BufferBytes < 0) {
    return;
  }
  const int32_t n = FramesPerBuffer(s);
  const int64_t ready = static_cast<int64_t>(s.ReadyBuffer) * s.BufferBytes;

  if (s.TimeBaseMs < 10.0f) {
    if (n > WindowLength || !BufferInMemory(s, ready, n)) {
      return;
    }
    CopyBuffer(s, ready, 0, n);
  } else if (s.TimeBaseMs == 10.0f) {
    // The slowest time base shows 200 ms: the buffer recorded before the ready one, which
    // the ring places at 9 when the ready buffer is 0, then the ready buffer itself.
    const int32_t previousBuffer = s.ReadyBuffer == 0 ? BufferCount - 1 : s.ReadyBuffer - 1;
    const int64_t previous = static_cast<int64_t>(previousBuffer) * s.BufferBytes;
    if (2 * static_cast<int64_t>(n) > WindowLength || !BufferInMemory(s, ready, n) ||
        !BufferInMemory(s, previous, n)) {
      return;
    }
    CopyBuffer(s, previous, 0, n);
    CopyBuffer(s, ready, n, n);
  }
}

void MeasureDcOffset(ScopeState& s) {
  const int32_t n = FramesPerBuffer(s);
  if (s.SampleRate == 0 || n > WindowLength) {
    return;
  }
  // Sums of at most 8821 16-bit samples are exact in a double.
  double sum1 = 0.0;
  double sum2 = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    sum1 += s.Ch1Samples[i];
    sum2 += s.Ch2Samples[i];
  }
  const auto rate = static_cast<double>(s.SampleRate);
  s.DcOffset1 = nearest((10.0 * sum1) / rate);
  s.DcOffset2 = nearest((10.0 * sum2) / rate);
}

}  // namespace vscope
