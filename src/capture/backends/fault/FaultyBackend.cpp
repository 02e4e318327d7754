/*
 * Wraps a backend so that opens are refused every Nth time and each opened input carries the
 * plan's faults. FaultyFrameSource counts the frames its inner source delivers, cuts every read
 * short at the next fault frame, and then either starts an overrun loss or ends the input. When
 * the opened source was paced, the faulty source is placed beneath the pacing and paced again at
 * the format's rate.
 */
#include "capture/backends/fault/FaultyBackend.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "capture/recording/PacedFrameSource.h"

namespace vscope {
namespace {

// Position of a fault that is switched off; `delivered_` does not reach it.
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

class FaultyFrameSource final : public FrameSource {
 public:
  // At 44100 Hz, vanish=1000 gives vanishAt_ 44100, and the 250 ms loss is 11025 frames. The max
  // keeps an overrun interval that rounds to 0 frames at 1, so the interval never ends up stuck at
  // the same frame.
  FaultyFrameSource(std::unique_ptr<FrameSource> inner, const FaultPlan& plan, uint32_t rate)
      : inner_(std::move(inner)),
        vanishAt_(plan.vanishAfterMs > 0 ? FramesIn(plan.vanishAfterMs, rate) : kNever),
        overrunEvery_(plan.overrunEveryMs > 0
                          ? std::max<uint64_t>(FramesIn(plan.overrunEveryMs, rate), 1)
                          : kNever),
        overrunLost_(FramesIn(plan.overrunLostMs, rate)),
        nextOverrun_(overrunEvery_),
        shortRead_(plan.shortReadFrames > 0 ? plan.shortReadFrames : kNever) {}

  ReadResult Read(int16_t* dst, size_t frames) override {
    // Once the input has vanished, every later read fails with no frames.
    if (delivered_ >= vanishAt_) {
      return {0, true};
    }
    // The audio an overrun loses is read and thrown away; a live input may not have all of it
    // yet, and then the loss goes on at the next read.
    while (losing_ > 0) {
      // The lost frames are read into `dst` and overwritten by the real read below.
      const ReadResult lost =
          inner_->Read(dst, static_cast<size_t>(std::min<uint64_t>(frames, losing_)));
      losing_ -= std::min<uint64_t>(lost.frames, losing_);
      // An input with nothing more yet returns an empty read, and the rest of the loss waits for
      // the next call.
      if (lost.failed || lost.frames == 0) {
        return {0, lost.failed};
      }
    }
    // Each read stops at the next fault, so that it falls on its exact frame.
    const uint64_t wanted =
        std::min({uint64_t{frames}, shortRead_, vanishAt_ - delivered_, nextOverrun_ - delivered_});
    ReadResult got = inner_->Read(dst, static_cast<size_t>(wanted));
    // Keeps `delivered_` from passing a fault frame, so the equality test below can find it.
    got.frames = std::min<size_t>(got.frames, static_cast<size_t>(wanted));
    delivered_ += got.frames;
    if (delivered_ == nextOverrun_) {
      losing_ = overrunLost_;
      // Schedules the next overrun one interval later; when that sum would overflow, it becomes
      // kNever.
      nextOverrun_ = overrunEvery_ > kNever - delivered_ ? kNever : delivered_ + overrunEvery_;
    }
    if (delivered_ >= vanishAt_) {
      // The read that reaches the vanish frame still hands over its frames, but reports the
      // failure.
      got.failed = true;
    }
    return got;
  }

  void Interrupt() override { inner_->Interrupt(); }

 private:
  std::unique_ptr<FrameSource> inner_;
  const uint64_t vanishAt_;
  const uint64_t overrunEvery_;
  const uint64_t overrunLost_;
  uint64_t nextOverrun_;
  const uint64_t shortRead_;
  uint64_t delivered_ = 0;
  uint64_t losing_ = 0;
};

// Listing and probing pass through untouched; only opens meet the plan's faults.
class FaultyBackend final : public AudioBackend {
 public:
  FaultyBackend(std::unique_ptr<AudioBackend> inner, const FaultPlan& plan)
      : inner_(std::move(inner)), plan_(plan) {}

  std::vector<WAVEINCAPSA> ListDevices() override { return inner_->ListDevices(); }
  MMRESULT ProbeDevice(uint32_t device, WAVEINCAPSA& caps) override {
    return inner_->ProbeDevice(device, caps);
  }

  MMRESULT OpenSource(uint32_t device, const WAVEFORMATEX& format,
                      std::unique_ptr<FrameSource>& source) override {
    // Refused opens count as well: with open=3, attempts 3, 6 and 9 are refused.
    ++opens_;
    if (plan_.failOpenEvery > 0 && opens_ % plan_.failOpenEvery == 0) {
      return MMSYSERR_ALLOCATED;
    }
    std::unique_ptr<FrameSource> opened;
    const MMRESULT result = inner_->OpenSource(device, format, opened);
    if (result != MMSYSERR_NOERROR || !opened) {
      return result;
    }
    // The faults go beneath the pacing, so that they count frames of the audio itself.
    const bool paced = dynamic_cast<PacedFrameSource*>(opened.get()) != nullptr;
    auto faulty = std::make_unique<FaultyFrameSource>(PacedFrameSource::Unpace(std::move(opened)),
                                                      plan_, format.nSamplesPerSec);
    if (paced) {
      source = std::make_unique<PacedFrameSource>(std::move(faulty), format.nSamplesPerSec);
    } else {
      source = std::move(faulty);
    }
    return MMSYSERR_NOERROR;
  }

 private:
  std::unique_ptr<AudioBackend> inner_;
  const FaultPlan plan_;
  uint64_t opens_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> InjectDeviceFaults(std::unique_ptr<AudioBackend> backend,
                                                 const FaultPlan& plan) {
  if (!backend) {
    return nullptr;
  }
  return std::make_unique<FaultyBackend>(std::move(backend), plan);
}

}  // namespace vscope
