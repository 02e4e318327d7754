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
    pcmNames_ = PcmNames(inputs);
    return caps;
  }

  MMRESULT OpenSource(uint32_t device, const WAVEFORMATEX& format,
                      std::unique_ptr<FrameSource>& source) override {
    std::string pcm;
    {
      const std::lock_guard lock(mutex_);
      if (pcmNames_.empty()) {
        // Opened before anyone asked for the list: number the devices now.
        pcmNames_ = PcmNames(FindAlsaInputs(MaxDevices));
      }
      if (device >= pcmNames_.size()) {
        return MMSYSERR_BADDEVICEID;
      }
      pcm = pcmNames_[device];
    }
    return OpenAlsaSource(pcm, format, source);
  }

 private:
  static std::vector<std::string> PcmNames(const std::vector<AlsaInput>& inputs) {
    std::vector<std::string> names;
    names.reserve(inputs.size());
    for (const AlsaInput& input : inputs) {
      names.push_back(input.pcm);
    }
    return names;
  }

  std::mutex mutex_;
  // The PCM behind each device number, as last listed.
  std::vector<std::string> pcmNames_;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateAlsaBackend() {
  return std::make_unique<AlsaBackend>();
}

}  // namespace vscope
