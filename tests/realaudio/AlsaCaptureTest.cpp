// The whole capture path on real audio: the server's tone recorded through ALSA's default
// device by the queued recording service, driven by the capture engine as the window does,
// and analysed frame by frame.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Spectrum.h"
#include "analysis/Trigger.h"
#include "capture/AudioSelection.h"
#include "capture/engine/CaptureEngine.h"
#include "capture/engine/DeviceSelection.h"
#include "realaudio/SoundServer.h"
#include "realaudio/Tone.h"
#include "state/Rounding.h"

namespace vscope {
namespace {

using Clock = std::chrono::steady_clock;

// What one frame showed of the tone.
struct FrameLook {
  int peakBin1 = 0;
  int peakBin2 = 0;
  float peak1 = 0;
  float peak2 = 0;
  int32_t trigger1 = 0;
  int32_t trigger2 = 0;
  double spacing1 = 0;  // mean distance of the rising crossings from the trigger on
  double spacing2 = 0;
};

int PeakBin(const std::array<float, SpectrumLength>& mag, int bins) {
  int best = 1;
  for (int b = 1; b <= bins; ++b) {
    if (mag[b] > mag[best]) {
      best = b;
    }
  }
  return best;
}

double MeanCrossingSpacing(const std::array<int16_t, WindowLength>& window, int from, int to) {
  int first = -1;
  int last = -1;
  int crossings = 0;
  for (int p = from; p < to; ++p) {
    if (window[p - 1] < 0 && window[p] >= 0) {
      first = first < 0 ? p : first;
      last = p;
      ++crossings;
    }
  }
  return crossings > 1 ? static_cast<double>(last - first) / (crossings - 1) : 0.0;
}

FrameLook Look(const ScopeState& s) {
  const int samples = static_cast<int>(s.SampleRate / 10);  // one buffer at 5 ms per division
  return {PeakBin(s.Mag1, s.FftBins),
          PeakBin(s.Mag2, s.FftBins),
          s.Mag1[PeakBin(s.Mag1, s.FftBins)],
          s.Mag2[PeakBin(s.Mag2, s.FftBins)],
          s.Trigger1,
          s.Trigger2,
          MeanCrossingSpacing(s.Ch1Samples, s.Trigger1, samples),
          MeanCrossingSpacing(s.Ch2Samples, s.Trigger2, samples)};
}

class AlsaRealCapture : public testing::RealAudioTest,
                        public ::testing::WithParamInterface<uint32_t> {};

TEST_P(AlsaRealCapture, ShowsAboutTenFramesASecondCarryingTheTone) {
  const uint32_t rate = GetParam();
  std::string error;
  const auto service = CreateRecordingService("alsa", error);
  ASSERT_NE(service, nullptr) << error;
  auto s = std::make_unique<ScopeState>();
  const StartDevice start = SelectStartDevice(*s, *service);
  ASSERT_FALSE(start.message) << *start.message;
  EXPECT_EQ(start.caption, "Vantor Scope - default");
  EXPECT_EQ(s->SampleRate, 44100u) << "the default input offers both rates, 44100 Hz wins";
  s->SampleRate = rate;
  s->TimeBaseMs = 5.0f;  // a frame shows the ready buffer alone
  s->SyncCh1 = true;
  s->SyncCh2 = true;  // each channel on its own crossing

  std::vector<FrameLook> frames;
  CaptureEngine engine(*s, *service);
  engine.SetFrameHandler([&] {
    FindTrigger(*s);
    ComputeSpectrum(*s);
    frames.push_back(Look(*s));
  });
  ASSERT_EQ(engine.Start(), CaptureEngine::StartResult::Started);
  // Let the stream settle, then count the frames of three seconds.
  const auto settle = Clock::now() + std::chrono::milliseconds(500);
  while (Clock::now() < settle) {
    engine.Pass();
  }
  frames.clear();
  const uint64_t completedBefore = engine.FramesShown() + engine.DroppedBuffers();
  const auto begin = Clock::now();
  while (Clock::now() - begin < std::chrono::seconds(3)) {
    engine.Pass();
  }
  s->Recording = false;
  engine.Stop();

  // The device completes ten buffers a second; the engine shows nearly all of them (one it
  // could not get to in time is dropped, not queued up).
  const uint64_t completed = engine.FramesShown() + engine.DroppedBuffers() - completedBefore;
  EXPECT_GE(completed, 27u);
  EXPECT_LE(completed, 33u);
  EXPECT_GE(frames.size(), 24u);
  const double binHz = static_cast<double>(rate) / s->FftSize;
  const int leftBin = nearest(testing::kLeftHz / binHz);
  const int rightBin = nearest(testing::kRightHz / binHz);
  const double leftPeriod = rate / testing::kLeftHz;
  const double rightPeriod = rate / testing::kRightHz;
  std::string bad;
  size_t badFrames = 0;
  for (const FrameLook& f : frames) {
    // Without a window function a tone between two bins loses up to a third of its level
    // (3 kHz lies 0.36 bins off), so the level check leaves that much room.
    const bool spectrumRight =
        std::abs(f.peakBin1 - leftBin) <= 1 && std::abs(f.peakBin2 - rightBin) <= 1 &&
        f.peak1 > 0.6 * testing::kLeftAmplitude && f.peak2 > 0.6 * testing::kRightAmplitude;
    // The first rising crossing lies within one period of the window start, and the
    // crossings after it follow each other at the period.
    const bool triggerRight = f.trigger1 >= 1 && f.trigger1 <= leftPeriod + 2 && f.trigger2 >= 1 &&
                              f.trigger2 <= rightPeriod + 2 &&
                              std::abs(f.spacing1 - leftPeriod) < 0.01 * leftPeriod &&
                              std::abs(f.spacing2 - rightPeriod) < 0.01 * rightPeriod;
    if (!spectrumRight || !triggerRight) {
      ++badFrames;
      bad += "\n  peaks at bins " + std::to_string(f.peakBin1) + " (" + std::to_string(f.peak1) +
             ") and " + std::to_string(f.peakBin2) + " (" + std::to_string(f.peak2) +
             "), triggers " + std::to_string(f.trigger1) + " and " + std::to_string(f.trigger2) +
             ", crossings every " + std::to_string(f.spacing1) + " and " +
             std::to_string(f.spacing2);
    }
  }
  // The tone repeats exactly every buffer, so every frame should look alike; a player that
  // stumbles on a loaded machine may spoil one or two.
  EXPECT_LE(badFrames, 2u) << "frames that missed the tone:" << bad;
}

INSTANTIATE_TEST_SUITE_P(Rates, AlsaRealCapture, ::testing::Values(22050u, 44100u),
                         [](const ::testing::TestParamInfo<uint32_t>& rate) {
                           return "Rate" + std::to_string(rate.param);
                         });

}  // namespace
}  // namespace vscope
