/*
 * Supplies a backend that lists no device and refuses to open any.
 */
#include "capture/backends/none/NoDeviceBackend.h"

namespace vscope {
namespace {

class NoDeviceBackend : public AudioBackend {
 public:
  std::vector<WAVEINCAPSA> ListDevices() override { return {}; }
  MMRESULT OpenSource(uint32_t, const WAVEFORMATEX&, std::unique_ptr<FrameSource>&) override {
    // With an empty device list, every device number is out of range.
    return MMSYSERR_BADDEVICEID;
  }
};

}  // namespace

std::unique_ptr<AudioBackend> CreateNoDeviceBackend() {
  return std::make_unique<NoDeviceBackend>();
}

}  // namespace vscope
