#include "capture/AudioSelection.h"

#include "capture/backends/alsa/AlsaBackend.h"
#include "capture/backends/fault/FaultPlan.h"
#include "capture/backends/fault/FaultyBackend.h"
#include "capture/backends/fault/ShortBufferService.h"
#include "capture/backends/file/AudioFileBackend.h"
#include "capture/backends/none/NoDeviceBackend.h"
#include "capture/backends/paced/PacedBackend.h"
#include "capture/backends/pulse/PulseBackend.h"
#include "capture/backends/sim/SimBackend.h"
#include "capture/recording/QueuedRecordingService.h"

namespace vscope {
namespace {

constexpr std::string_view kFilePrefix = "file:";
constexpr std::string_view kFaultyPrefix = "faulty:";

// "faulty:PLAN:INNER" split into the plan and the inner value, or false when it is no such value.
bool SplitFaulty(std::string_view value, std::string_view& plan, std::string_view& inner) {
  if (!value.starts_with(kFaultyPrefix)) {
    return false;
  }
  value.remove_prefix(kFaultyPrefix.size());
  const size_t colon = value.find(':');
  plan = value.substr(0, colon);
  inner = colon == std::string_view::npos ? std::string_view{} : value.substr(colon + 1);
  return true;
}

}  // namespace

std::unique_ptr<AudioBackend> CreateAudioBackend(std::string_view value, std::string& error) {
  if (value.empty() || value == "auto") {
    // Where a sound server runs it owns the hardware, and its sources carry the names the
    // desktop shows; without one, ALSA reaches the cards directly. A server that is there but
    // does not answer stays the choice: ALSA's default device and plugins lead to that same
    // server, and its plugin waits for an answer without end, where this backend gives up.
    ProbedPulseBackend probed = ProbePulseBackend();
    if (probed.server == PulseServer::Absent) {
      return CreateAlsaBackend();
    }
    return std::move(probed.backend);
  }
  if (value == "pulse") {
    return CreatePulseBackend();
  }
  if (value == "alsa") {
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
    return PaceInRealTime(CreateAudioFileBackend(path, error));
  }
  error = std::string(AudioBackendVariable) +
          " must be auto, pulse, alsa, sim, none, file:PATH or faulty:PLAN:VALUE, not \"" +
          std::string(value) + "\".";
  return nullptr;
}

std::unique_ptr<RecordingService> CreateRecordingService(const char* value, std::string& error) {
  std::string_view chosen = value ? value : "";
  std::string_view planText;
  std::optional<FaultPlan> plan;
  if (SplitFaulty(chosen, planText, chosen)) {
    plan = ParseFaultPlan(planText, error);
    if (!plan) {
      return nullptr;
    }
  }
  std::unique_ptr<AudioBackend> backend = CreateAudioBackend(chosen, error);
  if (!backend) {
    return nullptr;
  }
  if (!plan) {
    return std::make_unique<QueuedRecordingService>(std::move(backend));
  }
  return ReturnBuffersShort(
      std::make_unique<QueuedRecordingService>(InjectDeviceFaults(std::move(backend), *plan)),
      plan->shortBufferEvery);
}

}  // namespace vscope
