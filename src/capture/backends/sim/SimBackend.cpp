/*
 * Simulates a recording backend with three fixed devices, each described by a capability record
 * built through MakeCaps. OpenSource checks the device index against a fresh ListDevices call, so
 * the index and the format bits it tests always match what was listed. The source is set only when
 * the device exists and the requested rate matches one of its format bits.
 */
#include "capture/backends/sim/SimBackend.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "capture/backends/sim/SimSignalSource.h"
#include "capture/recording/PacedFrameSource.h"

namespace vscope {
namespace {

constexpr uint32_t kMono8Bit11k = 0x1;
constexpr uint32_t kMono16Bit11k = 0x4;

WAVEINCAPSA MakeCaps(std::string_view name, uint32_t formats, uint16_t channels) {
  WAVEINCAPSA caps{};
  caps.vDriverVersion = 0x0100;
  // The record starts zeroed and the copy leaves its last byte alone, so the name always ends in a
  // NUL.
  name.copy(caps.szPname, std::min(name.size(), sizeof caps.szPname - 1));
  caps.dwFormats = formats;
  caps.wChannels = channels;
  return caps;
}

class SimBackend : public AudioBackend {
 public:
  std::vector<WAVEINCAPSA> ListDevices() override {
    return {MakeCaps("Simulated Signal Generator", WAVE_FORMAT_2S16 | WAVE_FORMAT_4S16, 2),
            MakeCaps("Simulated Line In 22 kHz", WAVE_FORMAT_2S16, 2),
            MakeCaps("Simulated Mono Microphone", kMono8Bit11k | kMono16Bit11k, 1)};
  }

  MMRESULT OpenSource(uint32_t device, const WAVEFORMATEX& format,
                      std::unique_ptr<FrameSource>& source) override {
    const std::vector<WAVEINCAPSA> devices = ListDevices();
    if (device >= devices.size()) {
      return MMSYSERR_BADDEVICEID;
    }
    const uint32_t formats = devices[device].dwFormats;
    // Only the rate is tested against the format bits. Device 2 carries just the two mono bits, so
    // it fails at both rates and returns WAVERR_BADFORMAT.
    const bool supported = (format.nSamplesPerSec == 22050 && (formats & WAVE_FORMAT_2S16)) ||
                           (format.nSamplesPerSec == 44100 && (formats & WAVE_FORMAT_4S16));
    if (!supported) {
      return WAVERR_BADFORMAT;
    }
    // SimSignalSource delivers any amount at once; PacedFrameSource releases it in real time at
    // the requested rate.
    source = std::make_unique<PacedFrameSource>(
        std::make_unique<SimSignalSource>(format.nSamplesPerSec), format.nSamplesPerSec);
    return MMSYSERR_NOERROR;
  }
};

}  // namespace

std::unique_ptr<AudioBackend> CreateSimBackend() {
  return std::make_unique<SimBackend>();
}

}  // namespace vscope
