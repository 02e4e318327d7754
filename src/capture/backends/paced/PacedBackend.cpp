/*
 * Wraps another backend: listing and probing pass straight through, and each source it opens
 * successfully is wrapped in a PacedFrameSource at the format's sample rate.
 */
#include "capture/backends/paced/PacedBackend.h"

#include <utility>

#include "capture/recording/PacedFrameSource.h"

namespace vscope {
namespace {

class PacedBackend : public AudioBackend {
 public:
  explicit PacedBackend(std::unique_ptr<AudioBackend> inner) : inner_(std::move(inner)) {}

  std::vector<WAVEINCAPSA> ListDevices() override { return inner_->ListDevices(); }
  MMRESULT ProbeDevice(uint32_t device, WAVEINCAPSA& caps) override {
    return inner_->ProbeDevice(device, caps);
  }

  MMRESULT OpenSource(uint32_t device, const WAVEFORMATEX& format,
                      std::unique_ptr<FrameSource>& source) override {
    std::unique_ptr<FrameSource> unpaced;
    const MMRESULT result = inner_->OpenSource(device, format, unpaced);
    // A failed or empty open leaves `source` untouched and passes the inner result on unchanged.
    if (result == MMSYSERR_NOERROR && unpaced) {
      source = std::make_unique<PacedFrameSource>(std::move(unpaced), format.nSamplesPerSec);
    }
    return result;
  }

 private:
  std::unique_ptr<AudioBackend> inner_;
};

}  // namespace

std::unique_ptr<AudioBackend> PaceInRealTime(std::unique_ptr<AudioBackend> backend) {
  // Wrapping null would leave every later call to dereference a null inner_.
  if (!backend) {
    return nullptr;
  }
  return std::make_unique<PacedBackend>(std::move(backend));
}

}  // namespace vscope
