#include "capture/backends/fault/ShortBufferService.h"

#include <utility>

namespace vscope {
namespace {

class OwningShortBufferService final : public ShortBufferService {
 public:
  // The reference is taken before the pointer moves; the service itself stays where it is.
  OwningShortBufferService(std::unique_ptr<RecordingService> inner, uint32_t every)
      : ShortBufferService(*inner, every), owned_(std::move(inner)) {}

 private:
  std::unique_ptr<RecordingService> owned_;
};

}  // namespace

MMRESULT ShortBufferService::waveInAddBuffer(HWAVEIN hwi, WAVEHDR* pwh, uint32_t cbwh) {
  // Only a buffer the device would take can come back short.
  if (pwh == nullptr || every_ == 0 || (pwh->dwFlags & WHDR_PREPARED) == 0 ||
      (pwh->dwFlags & WHDR_INQUEUE) != 0 || ++adds_ % every_ != 0) {
    return inner_.waveInAddBuffer(hwi, pwh, cbwh);
  }
  // Half the buffer in whole frames: never empty-looking, never full.
  pwh->dwFlags = (pwh->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  pwh->dwBytesRecorded.store(pwh->dwBufferLength / 8 * 4, std::memory_order_release);
  return MMSYSERR_NOERROR;
}

std::unique_ptr<RecordingService> ReturnBuffersShort(std::unique_ptr<RecordingService> service,
                                                     uint32_t every) {
  if (!service) {
    return nullptr;
  }
  return std::make_unique<OwningShortBufferService>(std::move(service), every);
}

}  // namespace vscope
