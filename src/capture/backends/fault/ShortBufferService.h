#pragma once

#include <cstdint>
#include <memory>

#include "capture/recording/RecordingService.h"

namespace vscope {

// A service in front of another that gives every `every`th buffer handed to a device (by
// waveInAddBuffer) back at once, done and with only half of it recorded, as a driver that
// returns a buffer early would. That buffer never reaches the device, so it never fills. Every
// other call passes on unchanged. The inner service must outlive this one.
class ShortBufferService : public RecordingService {
 public:
  ShortBufferService(RecordingService& inner, uint32_t every) : inner_(inner), every_(every) {}

  uint32_t waveInGetNumDevs() override { return inner_.waveInGetNumDevs(); }
  MMRESULT waveInGetDevCapsA(uint32_t uDeviceID, WAVEINCAPSA* pwic, uint32_t cbwic) override {
    return inner_.waveInGetDevCapsA(uDeviceID, pwic, cbwic);
  }
  MMRESULT waveInOpen(HWAVEIN* phwi, uint32_t uDeviceID, const WAVEFORMATEX* pwfx,
                      uintptr_t dwCallback, uintptr_t dwInstance, uint32_t fdwOpen) override {
    return inner_.waveInOpen(phwi, uDeviceID, pwfx, dwCallback, dwInstance, fdwOpen);
  }
  MMRESULT waveInPrepareHeader(HWAVEIN hwi, WAVEHDR* pwh, uint32_t cbwh) override {
    return inner_.waveInPrepareHeader(hwi, pwh, cbwh);
  }
  MMRESULT waveInAddBuffer(HWAVEIN hwi, WAVEHDR* pwh, uint32_t cbwh) override;
  MMRESULT waveInStart(HWAVEIN hwi) override { return inner_.waveInStart(hwi); }
  MMRESULT waveInReset(HWAVEIN hwi) override { return inner_.waveInReset(hwi); }
  MMRESULT waveInUnprepareHeader(HWAVEIN hwi, WAVEHDR* pwh, uint32_t cbwh) override {
    return inner_.waveInUnprepareHeader(hwi, pwh, cbwh);
  }
  MMRESULT waveInClose(HWAVEIN hwi) override { return inner_.waveInClose(hwi); }
  void WaitForRecorded(HWAVEIN hwi, std::chrono::milliseconds timeout) override {
    inner_.WaitForRecorded(hwi, timeout);
  }
  int CompletionDescriptor() override { return inner_.CompletionDescriptor(); }
  void ClearCompletion() override { inner_.ClearCompletion(); }

 private:
  RecordingService& inner_;
  const uint32_t every_;
  uint64_t adds_ = 0;
};

// The same in front of a service it owns; `every` 0 passes every buffer on.
std::unique_ptr<RecordingService> ReturnBuffersShort(std::unique_ptr<RecordingService> service,
                                                     uint32_t every);

}  // namespace vscope
