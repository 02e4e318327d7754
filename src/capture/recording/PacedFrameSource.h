#pragma once

// Real-time pacing around a source that could deliver any amount at once (a test-signal
// generator, a WAV file): frames become available at the sample rate, as from a sound card.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "capture/recording/RecordingService.h"

namespace vscope {

class PacedFrameSource : public FrameSource {
 public:
  PacedFrameSource(std::unique_ptr<FrameSource> inner, uint32_t framesPerSecond);

  // Delivers what is due, waiting for the requested frames at most 50 ms. The clock starts at
  // the first read.
  ReadResult Read(int16_t* dst, size_t frames) override;
  void Interrupt() override { inner_->Interrupt(); }

  // The source beneath the pacing (or the source itself when it is not paced), for a reader
  // that keeps its own time, such as stepped capture.
  static std::unique_ptr<FrameSource> Unpace(std::unique_ptr<FrameSource> source);

 private:
  using Clock = std::chrono::steady_clock;

  uint64_t DueAt(Clock::time_point t) const;
  Clock::time_point TimeOfFrame(uint64_t frame) const;

  std::unique_ptr<FrameSource> inner_;
  uint32_t rate_;
  bool begun_ = false;
  Clock::time_point origin_;  // when frame `base_` fell due
  uint64_t base_ = 0;
  uint64_t delivered_ = 0;
};

}  // namespace vscope
