#pragma once

// A backend for tests: devices as the test lists them, each opened as a counting source whose
// frame i holds channel 1 = i and channel 2 = -i (both modulo 2^15), so a buffer shows where
// its frames came from.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "capture/recording/RecordingService.h"

namespace vscope::testing {

inline int16_t CountingSample(uint64_t frame, int channel) {
  const auto v = static_cast<int16_t>(frame % 32768);
  return channel == 1 ? v : static_cast<int16_t>(-v);
}

struct CountingScript {
  // Frames available in all; after them a read returns nothing (a live input with no data yet).
  uint64_t available = std::numeric_limits<uint64_t>::max();
  // After this many frames the input is gone for good.
  uint64_t failAfter = std::numeric_limits<uint64_t>::max();
  // Set once the source has reported the failure, for tests that must wait for it.
  std::atomic<bool>* failureReported = nullptr;
};

class CountingSource : public FrameSource {
 public:
  explicit CountingSource(CountingScript script) : script_(script) {}
  ReadResult Read(int16_t* dst, size_t frames) override {
    const uint64_t limit = std::min(script_.available, script_.failAfter);
    const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, limit - next_));
    for (size_t i = 0; i < n; ++i, ++next_) {
      dst[2 * i] = CountingSample(next_, 1);
      dst[2 * i + 1] = CountingSample(next_, 2);
    }
    const bool failed = next_ >= script_.failAfter;
    if (failed && script_.failureReported) {
      script_.failureReported->store(true);
    }
    return {n, failed};
  }

 private:
  CountingScript script_;
  uint64_t next_ = 0;
};

inline WAVEINCAPSA Caps(std::string_view name, uint32_t formats) {
  WAVEINCAPSA caps{};
  name.copy(caps.szPname, std::min(name.size(), sizeof caps.szPname));
  caps.dwFormats = formats;
  return caps;
}

class FakeBackend : public AudioBackend {
 public:
  // The devices as they are now: a test may change them between a listing and a probe, as a
  // device that another program holds and then lets go.
  std::vector<WAVEINCAPSA> devices{Caps("Fake Input", WAVE_FORMAT_2S16 | WAVE_FORMAT_4S16)};
  CountingScript script;
  MMRESULT openResult = MMSYSERR_NOERROR;
  int opens = 0;
  int probes = 0;

  std::vector<WAVEINCAPSA> ListDevices() override { return devices; }
  MMRESULT ProbeDevice(uint32_t device, WAVEINCAPSA& caps) override {
    ++probes;
    if (device >= devices.size()) {
      return MMSYSERR_BADDEVICEID;
    }
    caps = devices[device];
    return MMSYSERR_NOERROR;
  }
  MMRESULT OpenSource(uint32_t, const WAVEFORMATEX&,
                      std::unique_ptr<FrameSource>& source) override {
    ++opens;
    if (openResult == MMSYSERR_NOERROR) {
      source = std::make_unique<CountingSource>(script);
    }
    return openResult;
  }
};

// A small set of capture buffers outside any scope state.
template <size_t N>
struct TestBuffers {
  explicit TestBuffers(uint32_t frames) : memory(N * frames * 2) {
    for (size_t k = 0; k < N; ++k) {
      headers[k].lpData = reinterpret_cast<char*>(memory.data() + k * frames * 2);
      headers[k].dwBufferLength = frames * 4;
    }
  }
  int16_t Sample(size_t k, size_t frame, int channel) const {
    const size_t frames = headers[0].dwBufferLength / 4;
    return memory[k * frames * 2 + 2 * frame + static_cast<size_t>(channel - 1)];
  }
  std::vector<int16_t> memory;
  std::array<WAVEHDR, N> headers{};
};

inline WAVEFORMATEX StereoFormat(uint32_t rate) {
  return {WAVE_FORMAT_PCM, 2, rate, rate * 4, 4, 16, 0};
}

}  // namespace vscope::testing
