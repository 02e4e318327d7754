#pragma once

// One opened recording device: its queue of buffers and, unless it is stepped by hand, the
// thread that fills them. The owning service validates handles; this class trusts its caller.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/recording/CompletionSignal.h"
#include "capture/recording/RecordingService.h"
#include "capture/recording/WaveTypes.h"

namespace vscope {

class OpenDevice {
 public:
  enum class Filling { Threaded, Manual };

  // `completion`, when given, is raised for every buffer that completes and must outlive the
  // device.
  OpenDevice(std::unique_ptr<FrameSource> source, Filling filling,
             CompletionSignal* completion = nullptr);
  ~OpenDevice();
  OpenDevice(const OpenDevice&) = delete;
  OpenDevice& operator=(const OpenDevice&) = delete;

  MMRESULT Prepare(WAVEHDR* header);
  MMRESULT Add(WAVEHDR* header);
  MMRESULT Start();
  // Stops the filling and hands every queued buffer back, a partly filled one with the bytes it
  // holds. Returns only once the filling thread no longer touches any of them.
  MMRESULT Reset();
  MMRESULT Unprepare(WAVEHDR* header);
  // Refuses while buffers are queued, as a close must not strand memory the device writes to.
  // Every later call is refused; the destructor ends the filling thread.
  MMRESULT Close();
  void WaitForRecorded(std::chrono::milliseconds timeout);
  // Manual filling: completes up to `count` queued buffers on the caller's thread.
  size_t CompleteBuffers(size_t count);
  bool IsManual() const { return filling_ == Filling::Manual; }
  // Ends the filling thread and wakes every waiter; later calls are refused.
  void Shutdown();

 private:
  enum class Step { Progress, Completed, Stalled, Failed };

  void FillLoop();
  // Reads once into the front buffer; the lock is released around the read.
  Step FillStep(std::unique_lock<std::mutex>& lock);
  bool CanFill() const { return started_ && !failed_ && !queue_.empty(); }
  bool HasUntakenRecording();
  void ForgetCompleted(const WAVEHDR* header);

  std::unique_ptr<FrameSource> source_;
  const Filling filling_;
  CompletionSignal* const completion_;
  std::vector<int16_t> scratch_;

  std::mutex mutex_;
  std::condition_variable wake_;      // filling thread: start, reset, new buffer, close
  std::condition_variable idle_;      // reset: the filling thread left its read
  std::condition_variable recorded_;  // WaitForRecorded: a buffer completed or the device closed
  std::deque<WAVEHDR*> queue_;
  std::vector<WAVEHDR*> completed_;  // completed and not queued again since
  uint32_t frontFilled_ = 0;         // bytes already written into queue_.front()
  bool started_ = false;
  bool reading_ = false;
  bool failed_ = false;
  bool closed_ = false;
  std::thread thread_;
};

}  // namespace vscope
