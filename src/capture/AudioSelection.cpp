#include "capture/AudioSelection.h"

#include "capture/AlsaBackend.h"
#include "capture/NoDeviceBackend.h"
#include "capture/PacedBackend.h"
#include "capture/QueuedRecordingService.h"
#include "capture/SimBackend.h"
#include "capture/WavFileBackend.h"

namespace vscope {
namespace {

constexpr std::string_view kFilePrefix = "file:";

}  // namespace

std::unique_ptr<AudioBackend> CreateAudioBackend(std::string_view value, std::string& error) {
  if (value.empty() || value == "alsa") {
    return CreateAlsaBackend();
  }
  if (value == "sim") {
    return CreateSimBackend();
  }
  if (value == "none") {
    return CreateNoDeviceBackend();
  }
  if (value.starts_with(kFilePrefix)) {
    // A file could be read faster than any sound card records; live, it plays in real time.
    // A stepped run reads beneath the pacing, one buffer per step.
    const std::string path(value.substr(kFilePrefix.size()));
    return PaceInRealTime(CreateWavFileBackend(path, error));
  }
  error = std::string(AudioBackendVariable) + " must be alsa, sim, none or file:PATH, not \"" +
          std::string(value) + "\".";
  return nullptr;
}

std::unique_ptr<RecordingService> CreateRecordingService(const char* value, std::string& error) {
  std::unique_ptr<AudioBackend> backend = CreateAudioBackend(value ? value : "", error);
  if (!backend) {
    return nullptr;
  }
  return std::make_unique<QueuedRecordingService>(std::move(backend));
}

}  // namespace vscope
