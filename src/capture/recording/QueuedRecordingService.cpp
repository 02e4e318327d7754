/*
 * Implements the wave-in calls over an AudioBackend by mapping integer handle tokens to shared
 * OpenDevice objects in one map guarded by mutex_. The device list is cached from the backend.
 * waveInGetNumDevs refreshes it, or it is filled on first use, and listing_ counts each listing.
 * waveInOpen validates the request, opens a source, strips pacing for manual filling, and
 * registers a device that raises the service's one completion signal. Every per-handle call first
 * copies the device out of the map with Find, then runs the device method with the service lock
 * released.
 */
#include "capture/recording/QueuedRecordingService.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <utility>

#include "capture/recording/OpenDevice.h"
#include "capture/recording/PacedFrameSource.h"

namespace vscope {
namespace {

// Process-wide, so that a handle of one service is never valid at another.
std::atomic<uintptr_t> nextHandleToken{0x1000};

// The handle is only ever turned back into a map key and never dereferenced, so a stale or foreign
// handle simply misses.
uintptr_t TokenOf(HWAVEIN handle) {
  return reinterpret_cast<uintptr_t>(handle);
}

// Besides stereo 16-bit PCM, the byte rate must match 4-byte frames: 44100 Hz needs
// nAvgBytesPerSec 176400, and anything else gives WAVERR_BADFORMAT.
bool IsRecordableFormat(const WAVEFORMATEX& f) {
  return IsStereo16Pcm(f) && f.nAvgBytesPerSec == f.nSamplesPerSec * 4;
}

}  // namespace

QueuedRecordingService::QueuedRecordingService(std::unique_ptr<AudioBackend> backend,
                                               Filling filling)
    : backend_(std::move(backend)), filling_(filling) {}

QueuedRecordingService::~QueuedRecordingService() {
  // The map is moved out under the lock and the devices are shut down after it is released, so the
  // service mutex is not held while each filling thread ends.
  std::map<uintptr_t, std::shared_ptr<OpenDevice>> open;
  {
    std::lock_guard lock(mutex_);
    open.swap(open_);
  }
  // The threads must stop before the backend goes, even where a waiter still holds a device.
  for (auto& entry : open) {
    entry.second->Shutdown();
  }
}

uint32_t QueuedRecordingService::waveInGetNumDevs() {
  std::lock_guard lock(mutex_);
  devices_ = backend_->ListDevices();
  listed_ = true;
  ++listing_;
  return static_cast<uint32_t>(devices_.size());
}

// The caller must hold mutex_. Listing lazily lets waveInGetDevCapsA and waveInOpen work without a
// prior waveInGetNumDevs.
void QueuedRecordingService::EnsureListed() {
  if (!listed_) {
    devices_ = backend_->ListDevices();
    listed_ = true;
    ++listing_;
  }
}

MMRESULT QueuedRecordingService::waveInGetDevCapsA(uint32_t uDeviceID, WAVEINCAPSA* pwic,
                                                   uint32_t cbwic) {
  std::unique_lock lock(mutex_);
  EnsureListed();
  if (uDeviceID >= devices_.size()) {
    return MMSYSERR_BADDEVICEID;
  }
  if (pwic == nullptr) {
    return MMSYSERR_INVALPARAM;
  }
  // The probe works on a copy, together with the listing number it came from, because the lock is
  // dropped for the probe.
  WAVEINCAPSA caps = devices_[uDeviceID];
  const uint64_t listing = listing_;
  // A probe may wait on a device or a server for a moment; the open devices need not wait too.
  lock.unlock();
  const MMRESULT probed = backend_->ProbeDevice(uDeviceID, caps);
  // On a failed probe neither the cached record nor *pwic is touched.
  if (probed != MMSYSERR_NOERROR) {
    return probed;
  }
  lock.lock();
  // If another listing ran during the probe, devices_ may be a different list, so only the caller
  // gets the probed record.
  if (listing == listing_) {
    devices_[uDeviceID] = caps;
  }
  // At most cbwic bytes are copied, so a smaller caller record gets a prefix; cbwic 0 copies
  // nothing yet still succeeds.
  std::memcpy(pwic, &caps, std::min<size_t>(cbwic, sizeof(WAVEINCAPSA)));
  return MMSYSERR_NOERROR;
}

MMRESULT QueuedRecordingService::waveInOpen(HWAVEIN* phwi, uint32_t uDeviceID,
                                            const WAVEFORMATEX* pwfx, uintptr_t /*dwCallback*/,
                                            uintptr_t /*dwInstance*/, uint32_t fdwOpen) {
  if (phwi == nullptr || pwfx == nullptr || fdwOpen != CALLBACK_NULL) {
    return MMSYSERR_INVALPARAM;
  }
  std::lock_guard lock(mutex_);
  EnsureListed();
  if (uDeviceID >= devices_.size()) {
    return MMSYSERR_BADDEVICEID;
  }
  if (!IsRecordableFormat(*pwfx)) {
    return WAVERR_BADFORMAT;
  }
  std::unique_ptr<FrameSource> source;
  const MMRESULT opened = backend_->OpenSource(uDeviceID, *pwfx, source);
  if (opened != MMSYSERR_NOERROR) {
    return opened;
  }
  // A backend that reports success but yields no source is still refused.
  if (!source) {
    return MMSYSERR_ERROR;
  }
  // Manual filling reads the source beneath the pacing, so CompleteBuffers never sleeps for real
  // time.
  if (filling_ == Filling::Manual) {
    source = PacedFrameSource::Unpace(std::move(source));
  }
  const auto device = std::make_shared<OpenDevice>(
      std::move(source),
      filling_ == Filling::Manual ? OpenDevice::Filling::Manual : OpenDevice::Filling::Threaded,
      &completion_);
  // Tokens step by 0x10 from the shared counter, for example 0x1000 and then 0x1010, so two
  // services never hand out the same value.
  const uintptr_t token = nextHandleToken.fetch_add(0x10);
  open_.emplace(token, device);
  *phwi = reinterpret_cast<HWAVEIN>(token);
  return MMSYSERR_NOERROR;
}

// Returning a copy of the shared_ptr keeps the device alive through the caller's call even if
// another thread closes it meanwhile.
std::shared_ptr<OpenDevice> QueuedRecordingService::Find(HWAVEIN hwi) {
  std::lock_guard lock(mutex_);
  const auto found = open_.find(TokenOf(hwi));
  return found == open_.end() ? nullptr : found->second;
}

MMRESULT QueuedRecordingService::waveInPrepareHeader(HWAVEIN hwi, WAVEHDR* pwh, uint32_t /*cbwh*/) {
  const auto device = Find(hwi);
  if (!device) {
    return MMSYSERR_INVALHANDLE;
  }
  // The handle is checked first, so a bad handle gives MMSYSERR_INVALHANDLE even when pwh is null.
  return pwh == nullptr ? MMSYSERR_INVALPARAM : device->Prepare(pwh);
}

MMRESULT QueuedRecordingService::waveInAddBuffer(HWAVEIN hwi, WAVEHDR* pwh, uint32_t /*cbwh*/) {
  const auto device = Find(hwi);
  if (!device) {
    return MMSYSERR_INVALHANDLE;
  }
  return pwh == nullptr ? MMSYSERR_INVALPARAM : device->Add(pwh);
}

MMRESULT QueuedRecordingService::waveInStart(HWAVEIN hwi) {
  const auto device = Find(hwi);
  if (!device) {
    return MMSYSERR_INVALHANDLE;
  }
  return device->Start();
}

MMRESULT QueuedRecordingService::waveInReset(HWAVEIN hwi) {
  const auto device = Find(hwi);
  if (!device) {
    return MMSYSERR_INVALHANDLE;
  }
  return device->Reset();
}

MMRESULT QueuedRecordingService::waveInUnprepareHeader(HWAVEIN hwi, WAVEHDR* pwh,
                                                       uint32_t /*cbwh*/) {
  const auto device = Find(hwi);
  if (!device) {
    return MMSYSERR_INVALHANDLE;
  }
  return pwh == nullptr ? MMSYSERR_INVALPARAM : device->Unprepare(pwh);
}

MMRESULT QueuedRecordingService::waveInClose(HWAVEIN hwi) {
  const auto device = Find(hwi);
  if (!device) {
    return MMSYSERR_INVALHANDLE;
  }
  const MMRESULT closed = device->Close();
  // Only a successful close unregisters the handle. A close refused because buffers are still
  // queued leaves the handle usable.
  if (closed == MMSYSERR_NOERROR) {
    std::lock_guard lock(mutex_);
    open_.erase(TokenOf(hwi));
  }
  return closed;  // the device's thread ends when its last user lets go, normally right here
}

void QueuedRecordingService::WaitForRecorded(HWAVEIN hwi, std::chrono::milliseconds timeout) {
  if (const auto device = Find(hwi)) {
    device->WaitForRecorded(timeout);
  } else {
    // Nothing will ever complete here; waiting out the timeout keeps a polling caller calm.
    std::this_thread::sleep_for(timeout);
  }
}

size_t QueuedRecordingService::CompleteBuffers(HWAVEIN hwi, size_t count) {
  const auto device = Find(hwi);
  // An unknown handle completes nothing.
  return device ? device->CompleteBuffers(count) : 0;
}

}  // namespace vscope
