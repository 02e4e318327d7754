#include "capture/recording/PacedFrameSource.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace vscope {
namespace {

constexpr std::chrono::milliseconds kLongestWait{50};
// A reader that stalls (no buffer queued while a dialog is open) finds at most this much
// waiting when it returns, like a sound card that dropped what nobody took.
constexpr uint64_t kBacklogMs = 250;
constexpr uint64_t kNanosPerSecond = 1'000'000'000;

}  // namespace

PacedFrameSource::PacedFrameSource(std::unique_ptr<FrameSource> inner, uint32_t framesPerSecond)
    : inner_(std::move(inner)), rate_(framesPerSecond == 0 ? 1 : framesPerSecond) {}

uint64_t PacedFrameSource::DueAt(Clock::time_point t) const {
  const auto ns = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(t - origin_).count());
  // Split into seconds and the rest so the product cannot overflow on long runs.
  return base_ + ns / kNanosPerSecond * rate_ + ns % kNanosPerSecond * rate_ / kNanosPerSecond;
}

PacedFrameSource::Clock::time_point PacedFrameSource::TimeOfFrame(uint64_t frame) const {
  const uint64_t n = frame - base_;
  const uint64_t ns =
      n / rate_ * kNanosPerSecond + (n % rate_ * kNanosPerSecond + rate_ - 1) / rate_;
  return origin_ + std::chrono::nanoseconds(ns);
}

FrameSource::ReadResult PacedFrameSource::Read(int16_t* dst, size_t frames) {
  Clock::time_point now = Clock::now();
  if (!begun_) {
    begun_ = true;
    origin_ = now;
  }
  const uint64_t backlogLimit = rate_ * kBacklogMs / 1000;
  if (DueAt(now) > delivered_ + backlogLimit) {
    origin_ = now;
    base_ = delivered_;
  }
  if (DueAt(now) < delivered_ + frames) {
    const Clock::time_point wanted = TimeOfFrame(delivered_ + frames);
    std::this_thread::sleep_until(std::min(wanted, now + kLongestWait));
    now = Clock::now();
  }
  const size_t available = static_cast<size_t>(
      std::min<uint64_t>(frames, DueAt(now) > delivered_ ? DueAt(now) - delivered_ : uint64_t{0}));
  if (available == 0) {
    return {};
  }
  const ReadResult got = inner_->Read(dst, available);
  delivered_ += got.frames;
  return got;
}

std::unique_ptr<FrameSource> PacedFrameSource::Unpace(std::unique_ptr<FrameSource> source) {
  if (auto* paced = dynamic_cast<PacedFrameSource*>(source.get())) {
    return std::move(paced->inner_);
  }
  return source;
}

}  // namespace vscope
