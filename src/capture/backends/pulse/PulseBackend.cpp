/*
 * Presents the sound server's sources as numbered recording devices. A listing either reuses the
 * one a probe made, once, or connects afresh within the answer time. It also records each device's
 * source name, so that an open can map the number back to that name. ListDevices and OpenSource
 * share the name table under one mutex, and an open that comes before any listing lists first.
 */
#include "capture/backends/pulse/PulseBackend.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture/backends/pulse/PulseConnection.h"
#include "capture/backends/pulse/PulseSource.h"
#include "capture/backends/pulse/PulseSourceList.h"
#include "capture/backends/pulse/PulseTiming.h"
#include "capture/recording/CapsName.h"
#include "state/ScopeState.h"

namespace vscope {
namespace {

struct Listing {
  PulseServer server = PulseServer::Absent;
  std::vector<PulseSourceEntry> sources;
};

// Connecting and listing share one deadline, so the whole lookup takes at most kServerAnswerTime.
// A server that took the connection but did not finish the listing counts as silent.
Listing FindSources() {
  const auto deadline = PulseConnection::Clock::now() + kServerAnswerTime;
  bool silent = false;
  const auto connection = PulseConnection::Connect(kPulseClientName, deadline, &silent);
  if (!connection) {
    return {silent ? PulseServer::Silent : PulseServer::Absent, {}};
  }
  auto sources = ListPulseSources(*connection, MaxDevices, deadline);
  if (!sources) {
    return {PulseServer::Silent, {}};
  }
  return {PulseServer::Answers, std::move(*sources)};
}

class PulseBackend final : public AudioBackend {
 public:
  explicit PulseBackend(std::optional<Listing> first = std::nullopt) : first_(std::move(first)) {}

  std::vector<WAVEINCAPSA> ListDevices() override {
    std::optional<Listing> listing;
    {
      const std::lock_guard lock(mutex_);
      // Swapping empties first_, so the probe's listing serves only the first ListDevices; every
      // later call asks the server again.
      listing.swap(first_);
    }
    if (!listing) {
      listing = FindSources();
    }
    std::vector<WAVEINCAPSA> caps;
    caps.reserve(listing->sources.size());
    std::vector<std::string> names;
    names.reserve(listing->sources.size());
    for (const PulseSourceEntry& source : listing->sources) {
      // The server converts any source to the rate a stream asks for.
      caps.push_back(MakeCaps(source.description, WAVE_FORMAT_2S16 | WAVE_FORMAT_4S16));
      names.push_back(source.name);
    }
    // The name table is replaced whole under the lock, so a concurrent OpenSource sees either the
    // old or the new table, never a mix of both.
    const std::lock_guard lock(mutex_);
    sourceNames_ = std::move(names);
    listed_ = true;
    return caps;
  }

  MMRESULT OpenSource(uint32_t device, const WAVEFORMATEX& format,
                      std::unique_ptr<FrameSource>& source) override {
    if (!Listed()) {
      ListDevices();  // opened before anyone asked for the list: number the devices now
    }
    // The name is copied out and the lock let go before opening, since opening waits on the server
    // for up to the answer time.
    std::string name;
    {
      const std::lock_guard lock(mutex_);
      if (device >= sourceNames_.size()) {
        return MMSYSERR_BADDEVICEID;
      }
      name = sourceNames_[device];
    }
    return OpenPulseSource(name, format, source);
  }

 private:
  bool Listed() {
    const std::lock_guard lock(mutex_);
    return listed_;
  }

  std::mutex mutex_;
  std::optional<Listing> first_;  // a listing made before the backend was handed out
  bool listed_ = false;
  // The server's name of the source behind each device number, as last listed.
  std::vector<std::string> sourceNames_;
};

}  // namespace

std::unique_ptr<AudioBackend> CreatePulseBackend() {
  return std::make_unique<PulseBackend>();
}

ProbedPulseBackend ProbePulseBackend() {
  Listing listing = FindSources();
  const PulseServer server = listing.server;
  return {server, std::make_unique<PulseBackend>(std::move(listing))};
}

}  // namespace vscope
