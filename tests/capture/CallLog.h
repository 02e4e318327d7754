#pragma once

// A recording service that passes every call on and writes it down, with headers named by
// their index in the scope state, so a test can compare the order of calls.

#include <string>
#include <vector>

#include "capture/recording/RecordingService.h"
#include "state/ScopeState.h"

namespace vscope::testing {

class CallLog : public RecordingService {
 public:
  CallLog(RecordingService& inner, const ScopeState& s) : inner_(inner), s_(s) {}

  std::vector<std::string> calls;

  uint32_t waveInGetNumDevs() override { return inner_.waveInGetNumDevs(); }
  MMRESULT waveInGetDevCapsA(uint32_t id, WAVEINCAPSA* caps, uint32_t size) override {
    return inner_.waveInGetDevCapsA(id, caps, size);
  }
  MMRESULT waveInOpen(HWAVEIN* phwi, uint32_t id, const WAVEFORMATEX* f, uintptr_t cb,
                      uintptr_t inst, uint32_t flags) override {
    calls.push_back("open " + std::to_string(id));
    return inner_.waveInOpen(phwi, id, f, cb, inst, flags);
  }
  MMRESULT waveInPrepareHeader(HWAVEIN h, WAVEHDR* pwh, uint32_t size) override {
    calls.push_back("prepare " + Index(pwh, size));
    return inner_.waveInPrepareHeader(h, pwh, size);
  }
  MMRESULT waveInAddBuffer(HWAVEIN h, WAVEHDR* pwh, uint32_t size) override {
    calls.push_back("add " + Index(pwh, size));
    return inner_.waveInAddBuffer(h, pwh, size);
  }
  MMRESULT waveInStart(HWAVEIN h) override {
    calls.push_back("start");
    return inner_.waveInStart(h);
  }
  MMRESULT waveInReset(HWAVEIN h) override {
    calls.push_back("reset");
    return inner_.waveInReset(h);
  }
  MMRESULT waveInUnprepareHeader(HWAVEIN h, WAVEHDR* pwh, uint32_t size) override {
    calls.push_back("unprepare " + Index(pwh, size));
    return inner_.waveInUnprepareHeader(h, pwh, size);
  }
  MMRESULT waveInClose(HWAVEIN h) override {
    calls.push_back("close");
    return inner_.waveInClose(h);
  }
  void WaitForRecorded(HWAVEIN h, std::chrono::milliseconds timeout) override {
    calls.push_back("wait");
    inner_.WaitForRecorded(h, timeout);
  }

 private:
  // The header's index, marked when a call passes another size than the classic 32.
  std::string Index(const WAVEHDR* h, uint32_t size) const {
    const std::string mark = size == 32 ? "" : "(size " + std::to_string(size) + ")";
    for (size_t k = 0; k < s_.WaveHeaders.size(); ++k) {
      if (&s_.WaveHeaders[k] == h) {
        return std::to_string(k) + mark;
      }
    }
    return "?" + mark;
  }

  RecordingService& inner_;
  const ScopeState& s_;
};

}  // namespace vscope::testing
