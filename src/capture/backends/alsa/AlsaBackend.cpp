#include "capture/backends/alsa/AlsaBackend.h"

#include <mutex>

#include "capture/backends/alsa/AlsaDeviceList.h"
#include "capture/backends/alsa/AlsaPcm.h"
#include "capture/backends/alsa/AlsaSource.h"
#include "capture/recording/CapsName.h"
#include "state/ScopeState.h"

namespace vscope {
namespace {

class AlsaBackend final : public AudioBackend {
 public:
  AlsaBackend() { QuietAlsaErrors(); }

  std::vector<WAVEINCAPSA> ListDevices() override {
    const std::vector<AlsaInput> inputs = FindAlsaInputs(MaxDevices);
    std::vector<WAVEINCAPSA> caps;
    caps.reserve(inputs.size());
    for (const AlsaInput& input : inputs) {
      caps.push_back(MakeCaps(input.label, input.formats));
    }
    const std::lock_guard lock(mutex_);
    listed_ = inputs;
    return caps;
  }

  MMRESULT ProbeDevice(uint32_t device, WAVEINCAPSA& caps) override {
    AlsaInput input;
    {
      const std::lock_guard lock(mutex_);
      if (device >= listed_.size()) {
        return MMSYSERR_BADDEVICEID;
      }
      input = listed_[device];
    }
    // As at the listing, a PCM that cannot be opened now (held by another program) records
    // neither rate.
    caps = MakeCaps(input.label, ProbeAlsaFormats(input.pcm).value_or(0));
    return MMSYSERR_NOERROR;
  }

  MMRESULT OpenSource(uint32_t device, const WAVEFORMATEX& format,
                      std::unique_ptr<FrameSource>& source) override {
    std::string pcm;
    {
      const std::lock_guard lock(mutex_);
      if (listed_.empty()) {
        // Opened before anyone asked for the list: number the devices now.
        listed_ = FindAlsaInputs(MaxDevices);
      }
      if (device >= listed_.size()) {
        return MMSYSERR_BADDEVICEID;
      }
      pcm = listed_[device].pcm;
    }
    return OpenAlsaSource(pcm, format, source);
  }

 private:
  std::mutex mutex_;
  // The input behind each device number, as last listed.
  std::vector<AlsaInput> listed_;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateAlsaBackend() {
  return std::make_unique<AlsaBackend>();
}

}  // namespace vscope
