// The whole capture path on real audio: the server's tone recorded through ALSA's default
// device by the queued recording service, driven by the capture engine as the window does,
// and analysed frame by frame.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "capture/AudioSelection.h"
#include "capture/engine/DeviceSelection.h"
#include "realaudio/SoundServer.h"
#include "realaudio/ToneCapture.h"

namespace vscope {
namespace {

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

  const testing::EngineRun run = testing::RunEngine(*s, *service, std::chrono::seconds(3));
  ASSERT_TRUE(run.started);
  testing::ExpectAboutTenFramesASecond(run);
  std::string bad;
  size_t badFrames = testing::FramesMissingTone(run.frames, testing::kToneA, rate, s->FftSize, bad);
  const double leftPeriod = rate / testing::kLeftHz;
  const double rightPeriod = rate / testing::kRightHz;
  for (const testing::FrameLook& f : run.frames) {
    // The first rising crossing lies within one period of the window start, and the
    // crossings after it follow each other at the period.
    const bool triggerRight = f.trigger1 >= 1 && f.trigger1 <= leftPeriod + 2 && f.trigger2 >= 1 &&
                              f.trigger2 <= rightPeriod + 2 &&
                              std::abs(f.spacing1 - leftPeriod) < 0.01 * leftPeriod &&
                              std::abs(f.spacing2 - rightPeriod) < 0.01 * rightPeriod;
    if (!triggerRight) {
      ++badFrames;
      bad += "\n  triggers " + std::to_string(f.trigger1) + " and " + std::to_string(f.trigger2) +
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
