#include "capture/recording/OpenDevice.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vscope {
namespace {

// The layer records interleaved stereo 16-bit frames only.
constexpr uint32_t kFrameBytes = 4;
// Frames read at most per call, so a long buffer is filled in steps that a reset can interrupt.
constexpr size_t kChunkFrames = 8192;
// A source that returns nothing without waiting is asked again only after this pause, so a
// faulty source cannot make the filling thread spin.
constexpr std::chrono::milliseconds kStallPause{5};

}  // namespace

OpenDevice::OpenDevice(std::unique_ptr<FrameSource> source, Filling filling,
                       CompletionSignal* completion)
    : source_(std::move(source)),
      filling_(filling),
      completion_(completion),
      scratch_(kChunkFrames * 2) {
  if (filling_ == Filling::Threaded) {
    thread_ = std::thread([this] { FillLoop(); });
  }
}

OpenDevice::~OpenDevice() {
  Shutdown();
}

MMRESULT OpenDevice::Prepare(WAVEHDR* header) {
  std::lock_guard lock(mutex_);
  if (closed_) {
    return MMSYSERR_INVALHANDLE;
  }
  if (header->lpData == nullptr) {
    return MMSYSERR_INVALPARAM;
  }
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT OpenDevice::Add(WAVEHDR* header) {
  std::lock_guard lock(mutex_);
  if (closed_) {
    return MMSYSERR_INVALHANDLE;
  }
  if ((header->dwFlags & WHDR_PREPARED) == 0) {
    return WAVERR_UNPREPARED;
  }
  if ((header->dwFlags & WHDR_INQUEUE) != 0) {
    return WAVERR_STILLPLAYING;
  }
  if (header->lpData == nullptr || header->dwBufferLength == 0 ||
      header->dwBufferLength % kFrameBytes != 0) {
    return MMSYSERR_INVALPARAM;
  }
  ForgetCompleted(header);
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  header->dwBytesRecorded.store(0, std::memory_order_relaxed);
  queue_.push_back(header);
  wake_.notify_all();
  return MMSYSERR_NOERROR;
}

MMRESULT OpenDevice::Start() {
  std::lock_guard lock(mutex_);
  if (closed_) {
    return MMSYSERR_INVALHANDLE;
  }
  started_ = true;
  wake_.notify_all();
  return MMSYSERR_NOERROR;
}

MMRESULT OpenDevice::Reset() {
  std::unique_lock lock(mutex_);
  if (closed_) {
    return MMSYSERR_INVALHANDLE;
  }
  started_ = false;
  wake_.notify_all();
  if (reading_) {
    source_->Interrupt();
  }
  idle_.wait(lock, [this] { return !reading_; });
  bool front = true;
  for (WAVEHDR* header : queue_) {
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    header->dwBytesRecorded.store(front ? frontFilled_ : 0, std::memory_order_release);
    front = false;
  }
  queue_.clear();
  frontFilled_ = 0;
  return MMSYSERR_NOERROR;
}

MMRESULT OpenDevice::Unprepare(WAVEHDR* header) {
  std::lock_guard lock(mutex_);
  if (closed_) {
    return MMSYSERR_INVALHANDLE;
  }
  if ((header->dwFlags & WHDR_INQUEUE) != 0) {
    return WAVERR_STILLPLAYING;
  }
  header->dwFlags &= ~WHDR_PREPARED;
  ForgetCompleted(header);
  return MMSYSERR_NOERROR;
}

MMRESULT OpenDevice::Close() {
  std::lock_guard lock(mutex_);
  if (closed_) {
    return MMSYSERR_INVALHANDLE;
  }
  if (!queue_.empty()) {
    return WAVERR_STILLPLAYING;
  }
  closed_ = true;
  wake_.notify_all();
  recorded_.notify_all();
  return MMSYSERR_NOERROR;
}

void OpenDevice::WaitForRecorded(std::chrono::milliseconds timeout) {
  if (IsManual()) {
    return;  // nothing completes behind a stepped device's back
  }
  if (timeout <= std::chrono::milliseconds::zero()) {
    // A wait that has already timed out would still cost the caller a trip through the
    // scheduler; the caller looks at the buffers itself.
    return;
  }
  std::unique_lock lock(mutex_);
  recorded_.wait_for(lock, timeout, [this] { return closed_ || HasUntakenRecording(); });
}

size_t OpenDevice::CompleteBuffers(size_t count) {
  if (!IsManual()) {
    return 0;
  }
  std::unique_lock lock(mutex_);
  size_t completed = 0;
  while (completed < count && CanFill()) {
    const Step step = FillStep(lock);
    if (step == Step::Completed) {
      ++completed;
    } else if (step != Step::Progress) {
      break;  // a source with nothing to give now must not hold the caller
    }
  }
  return completed;
}

void OpenDevice::FillLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return closed_ || CanFill(); });
    if (closed_) {
      return;
    }
    if (FillStep(lock) == Step::Stalled) {
      wake_.wait_for(lock, kStallPause, [this] { return closed_ || !started_; });
    }
  }
}

OpenDevice::Step OpenDevice::FillStep(std::unique_lock<std::mutex>& lock) {
  WAVEHDR* header = queue_.front();
  const uint32_t offset = frontFilled_;
  const size_t wanted =
      std::min<size_t>((header->dwBufferLength - offset) / kFrameBytes, kChunkFrames);
  // While reading_ is set a reset waits, so the buffer stays ours until the copy is done.
  reading_ = true;
  lock.unlock();
  FrameSource::ReadResult got = source_->Read(scratch_.data(), wanted);
  got.frames = std::min(got.frames, wanted);
  std::memcpy(header->lpData + offset, scratch_.data(), got.frames * kFrameBytes);
  lock.lock();
  reading_ = false;
  idle_.notify_all();

  frontFilled_ += static_cast<uint32_t>(got.frames) * kFrameBytes;
  const bool completed = frontFilled_ == header->dwBufferLength;
  if (completed) {
    queue_.pop_front();
    frontFilled_ = 0;
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    // Publishes the samples: a reader that sees the full count sees them too.
    header->dwBytesRecorded.store(header->dwBufferLength, std::memory_order_release);
    completed_.push_back(header);
    recorded_.notify_all();
    if (completion_ != nullptr) {
      completion_->Raise();
    }
  }
  if (got.failed) {
    failed_ = true;
  }
  if (completed) {
    return Step::Completed;
  }
  if (got.failed) {
    return Step::Failed;
  }
  return got.frames == 0 ? Step::Stalled : Step::Progress;
}

bool OpenDevice::HasUntakenRecording() {
  // A reader takes a buffer by clearing its count; those no longer count as waiting.
  std::erase_if(completed_, [](const WAVEHDR* header) {
    return header->dwBytesRecorded.load(std::memory_order_acquire) == 0;
  });
  return !completed_.empty();
}

void OpenDevice::ForgetCompleted(const WAVEHDR* header) {
  std::erase(completed_, header);
}

void OpenDevice::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    wake_.notify_all();
    recorded_.notify_all();
    if (reading_) {
      source_->Interrupt();
    }
  }
  if (thread_.joinable()) {
    thread_.join();
  }
}

}  // namespace vscope
