#pragma once

// The capture run, without any window: start (device opened, ten 100 ms buffers queued), passes
// (at most one frame per pass from the newest full buffer, every full buffer queued again in
// the order it was recorded) and the stop sequence. The main window drives it and binds the frame
// pipeline; the renderer drives it with a stepped device.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "capture/recording/RecordingService.h"
#include "state/ScopeState.h"

namespace vscope {

inline constexpr const char* OpenFailedMessage = "Failed to execute";
inline constexpr const char* NoSampleRateMessage =
    "No supported sample rate: choose another audio device in Settings.";

class CaptureEngine {
 public:
  enum class StartResult {
    Started,
    OpenFailed,       // the device refused: Recording stays true, nothing is queued
    UnsupportedRate,  // SampleRate is neither 22050 nor 44100: nothing touched
    AlreadyOpen,      // the previous run has not been stopped: nothing touched
  };

  // Both must outlive the engine, which stops a run still open when it goes.
  CaptureEngine(ScopeState& state, RecordingService& service);
  ~CaptureEngine();
  CaptureEngine(const CaptureEngine&) = delete;
  CaptureEngine& operator=(const CaptureEngine&) = delete;

  // Runs after a buffer has been copied into the channel windows: the frame pipeline.
  void SetFrameHandler(std::function<void()> onFrame) { onFrame_ = std::move(onFrame); }
  // Lets the window handle its pending events; runs once at the start of every pass.
  void SetMessagePump(std::function<void()> pump) { pump_ = std::move(pump); }
  // How long a pass waits for a buffer before it returns, so events still come through.
  void SetPassWait(std::chrono::milliseconds wait) { passWait_ = wait; }

  StartResult Start();
  // One pass of the acquisition loop; does nothing unless a device is open.
  void Pass();
  // Reset, unprepare, close; the capture memory keeps the last samples. Nothing to do when
  // no device is open.
  void Stop();

  bool DeviceOpen() const { return handleCell_ != nullptr; }
  // Frames drawn, and full buffers queued again without being drawn, since construction.
  uint64_t FramesShown() const { return framesShown_; }
  uint64_t DroppedBuffers() const { return droppedBuffers_; }

 private:
  bool IsFull(int k) const;
  // Position in queueOrder_ of the newest full buffer, or -1. Scanned from the newest end: once
  // a buffer is seen full, every one the device filled before it is complete too, so a buffer
  // that completes during the scan cannot put the order out of time.
  int NewestFullPosition() const;
  // Hands the full buffers up to `newest` back to the device, oldest first, and moves them to
  // the end of queueOrder_.
  void RequeueUpTo(int newest);

  ScopeState& s_;
  RecordingService& service_;
  std::function<void()> onFrame_;
  std::function<void()> pump_;
  std::chrono::milliseconds passWait_{10};
  std::unique_ptr<HWAVEIN> handleCell_;  // lives while a device is open
  // Buffer numbers in the order they were last handed to the device, oldest first: the order in
  // which the device fills them. After a late pass that found several buffers full, it is no
  // longer the order of the numbers.
  std::array<int, BufferCount> queueOrder_{};
  uint64_t framesShown_ = 0;
  uint64_t droppedBuffers_ = 0;
};

}  // namespace vscope
