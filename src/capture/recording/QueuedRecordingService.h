#pragma once

// The recording service over any audio backend: devices numbered as the backend lists them,
// buffers filled in queue order from the opened device's frame source.
//
// Threaded filling gives each open device a thread that fills the queued buffers as the source
// delivers. Manual filling has no thread: CompleteBuffers fills buffers on the caller's thread,
// from the source beneath any real-time pacing, so a run is the same every time. That suits the
// tests and the renderer, which replays a WAV file frame by frame.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "capture/recording/CompletionSignal.h"
#include "capture/recording/RecordingService.h"

namespace vscope {

class QueuedRecordingService : public RecordingService {
 public:
  enum class Filling { Threaded, Manual };

  explicit QueuedRecordingService(std::unique_ptr<AudioBackend> backend,
                                  Filling filling = Filling::Threaded);
  ~QueuedRecordingService() override;
  QueuedRecordingService(const QueuedRecordingService&) = delete;
  QueuedRecordingService& operator=(const QueuedRecordingService&) = delete;

  // Lists the devices anew; later calls refer to the devices of the latest listing.
  uint32_t waveInGetNumDevs() override;
  // Asks the backend afresh each time (AudioBackend::ProbeDevice), so a device reads as it is
  // when it is selected, not as it was at the listing.
  MMRESULT waveInGetDevCapsA(uint32_t uDeviceID, WAVEINCAPSA* pwic, uint32_t cbwic) override;
  // Only 16-bit stereo PCM without callbacks (CALLBACK_NULL) is accepted.
  MMRESULT waveInOpen(HWAVEIN* phwi, uint32_t uDeviceID, const WAVEFORMATEX* pwfx,
                      uintptr_t dwCallback, uintptr_t dwInstance, uint32_t fdwOpen) override;
  // The size arguments are not checked: callers pass the classic 32, whatever this build's
  // record measures.
  MMRESULT waveInPrepareHeader(HWAVEIN hwi, WAVEHDR* pwh, uint32_t cbwh) override;
  // Refused for an unprepared or already queued header, and for a buffer that is not a whole,
  // non-zero number of frames.
  MMRESULT waveInAddBuffer(HWAVEIN hwi, WAVEHDR* pwh, uint32_t cbwh) override;
  MMRESULT waveInStart(HWAVEIN hwi) override;
  MMRESULT waveInReset(HWAVEIN hwi) override;
  MMRESULT waveInUnprepareHeader(HWAVEIN hwi, WAVEHDR* pwh, uint32_t cbwh) override;
  // Refused with WAVERR_STILLPLAYING while buffers are queued.
  MMRESULT waveInClose(HWAVEIN hwi) override;
  // Returns at once with manual filling.
  void WaitForRecorded(HWAVEIN hwi, std::chrono::milliseconds timeout) override;
  // One signal for the service's life, raised by every device it opens.
  int CompletionDescriptor() override { return completion_.Descriptor(); }
  void ClearCompletion() override { completion_.Clear(); }

  // Manual filling: fills the next `count` queued buffers of a started device and returns how
  // many completed; fewer when the queue runs dry or the source has nothing more to give.
  // Returns 0 for an unknown handle or a threaded service.
  size_t CompleteBuffers(HWAVEIN hwi, size_t count);

 private:
  std::shared_ptr<OpenDevice> Find(HWAVEIN hwi);
  void EnsureListed();

  std::unique_ptr<AudioBackend> backend_;
  CompletionSignal completion_;
  const Filling filling_;
  std::mutex mutex_;
  bool listed_ = false;
  std::vector<WAVEINCAPSA> devices_;
  uint64_t listing_ = 0;  // counts the listings, so a probe never lands in a newer one
  // Handles are tokens, never addresses, so a stale or foreign one is simply not found.
  // Shared so that a wait on another thread keeps its device alive through a close.
  std::map<uintptr_t, std::shared_ptr<OpenDevice>> open_;
};

}  // namespace vscope
