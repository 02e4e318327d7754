#include "capture/AudioSelection.h"

#include "capture/NoDeviceBackend.h"
#include "capture/QueuedRecordingService.h"
#include "capture/SimBackend.h"

namespace vscope {
namespace {

constexpr std::string_view kFilePrefix = "file:";

std::unique_ptr<AudioBackend> Unavailable(std::string_view kind, std::string& error) {
  error = std::string("The ") + std::string(kind) + " audio input is not available in this build.";
  return nullptr;
}

}  // namespace

std::unique_ptr<AudioBackend> CreateAudioBackend(std::string_view value, std::string& error) {
  if (value.empty() || value == "alsa") {
    return Unavailable("ALSA", error);
  }
  if (value == "sim") {
    return CreateSimBackend();
  }
  if (value == "none") {
    return CreateNoDeviceBackend();
  }
  if (value.starts_with(kFilePrefix)) {
    return Unavailable("WAV file", error);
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
