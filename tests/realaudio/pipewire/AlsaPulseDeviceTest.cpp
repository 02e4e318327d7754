// ALSA's pulse device on PipeWire: the ALSA backend reaches PipeWire's pulse server through
// the plugin and records the default source, the first sink's monitor, with its tones.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "capture/backends/alsa/AlsaBackend.h"
#include "capture/engine/DeviceSelection.h"
#include "capture/recording/QueuedRecordingService.h"
#include "realaudio/SoundServer.h"
#include "realaudio/ToneCapture.h"

namespace vscope {
namespace {

class AlsaPulseDevice : public testing::RealAudioTest {};

TEST_F(AlsaPulseDevice, RecordsTheDefaultSourcesTones) {
  QueuedRecordingService service(CreateAlsaBackend());
  auto s = std::make_unique<ScopeState>();
  SelectStartDevice(*s, service);
  const std::vector<std::string> names = FillDeviceList(*s, service).names;
  const auto pulse = std::find(names.begin(), names.end(), "pulse");
  ASSERT_NE(pulse, names.end()) << "ALSA lists no pulse device";
  const DeviceChange change = ChangeDevice(*s, service, static_cast<int>(pulse - names.begin()),
                                           static_cast<int>(names.size()));
  ASSERT_FALSE(change.message);
  EXPECT_EQ(s->SampleRate, 44100u);

  const testing::EngineRun run = testing::RunEngine(*s, service, std::chrono::seconds(3));
  ASSERT_TRUE(run.started);
  testing::ExpectAboutTenFramesASecond(run);
  std::string bad;
  EXPECT_LE(testing::FramesMissingTone(run.frames, testing::kToneA, 44100, s->FftSize, bad), 2u)
      << "frames that missed the tone:" << bad;
}

}  // namespace
}  // namespace vscope
