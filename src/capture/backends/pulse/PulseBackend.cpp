#include "capture/backends/pulse/PulseBackend.h"

#include <mutex>
#include <string>
#include <vector>

#include "capture/backends/pulse/PulseConnection.h"
#include "capture/backends/pulse/PulseSource.h"
#include "capture/backends/pulse/PulseSourceList.h"
#include "capture/backends/pulse/PulseTiming.h"
#include "capture/recording/CapsName.h"
#include "state/ScopeState.h"

namespace vscope {
namespace {

class PulseBackend final : public AudioBackend {
 public:
  std::vector<WAVEINCAPSA> ListDevices() override {
    const std::vector<PulseSourceEntry> sources = FindSources();
    std::vector<WAVEINCAPSA> caps;
    caps.reserve(sources.size());
    std::vector<std::string> names;
    names.reserve(sources.size());
    for (const PulseSourceEntry& source : sources) {
      // The server converts any source to the rate a stream asks for.
      caps.push_back(MakeCaps(source.description, WAVE_FORMAT_2S16 | WAVE_FORMAT_4S16));
      names.push_back(source.name);
    }
    const std::lock_guard lock(mutex_);
    sourceNames_ = std::move(names);
    listed_ = true;
    return caps;
  }

  MMRESULT OpenSource(uint32_t device, const WAVEFORMATEX& format,
                      std::unique_ptr<FrameSource>& source) override {
    std::string name;
    {
      const std::lock_guard lock(mutex_);
      if (!listed_) {
        // Opened before anyone asked for the list: number the devices now.
        for (const PulseSourceEntry& entry : FindSources()) {
          sourceNames_.push_back(entry.name);
        }
        listed_ = true;
      }
      if (device >= sourceNames_.size()) {
        return MMSYSERR_BADDEVICEID;
      }
      name = sourceNames_[device];
    }
    return OpenPulseSource(name, format, source);
  }

 private:
  static std::vector<PulseSourceEntry> FindSources() {
    const auto deadline = PulseConnection::Clock::now() + kServerAnswerTime;
    const auto connection = PulseConnection::Connect(kPulseClientName, deadline);
    if (!connection) {
      return {};
    }
    return ListPulseSources(*connection, MaxDevices, deadline)
        .value_or(std::vector<PulseSourceEntry>{});
  }

  std::mutex mutex_;
  bool listed_ = false;
  // The server's name of the source behind each device number, as last listed.
  std::vector<std::string> sourceNames_;
};

}  // namespace

std::unique_ptr<AudioBackend> CreatePulseBackend() {
  return std::make_unique<PulseBackend>();
}

bool PulseServerAnswers() {
  return PulseConnection::Connect(kPulseClientName,
                                  PulseConnection::Clock::now() + kServerAnswerTime) != nullptr;
}

}  // namespace vscope
