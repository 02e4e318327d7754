/*
 * Wraps a fake backend so its sources deliver no faster than real time. Checks that device lists
 * pass through, that a paced read returns early with fewer frames, and that Unpace hands back the
 * wrapped source where the paced read left off.
 */
#include "capture/backends/paced/PacedBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "capture/FakeBackend.h"
#include "capture/recording/PacedFrameSource.h"

namespace vscope {
namespace {

TEST(PacedBackend, DeliversNoFasterThanRealTimeAndUnpacesForSteppedUse) {
  auto fake = std::make_unique<testing::FakeBackend>();
  fake->devices.push_back(testing::Caps("Second", WAVE_FORMAT_2S16));
  const auto paced = PaceInRealTime(std::move(fake));
  // The fake's own device plus the one pushed above.
  EXPECT_EQ(paced->ListDevices().size(), 2u);

  std::unique_ptr<FrameSource> source;
  ASSERT_EQ(paced->OpenSource(0, testing::StereoFormat(22050), source), MMSYSERR_NOERROR);
  // Ten seconds asked for: a paced read gives back what is due after at most 50 ms.
  std::vector<int16_t> frames(2 * 220500);
  const auto got = source->Read(frames.data(), 220500);
  EXPECT_LT(got.frames, 220500u);
  EXPECT_FALSE(got.failed);

  auto unpaced = PacedFrameSource::Unpace(std::move(source));
  // Unpace must return the inner CountingSource itself.
  EXPECT_NE(dynamic_cast<testing::CountingSource*>(unpaced.get()), nullptr);
  EXPECT_EQ(unpaced->Read(frames.data(), 220500).frames, 220500u);
  // The first unpaced sample is the counting value for frame got.frames, so no frame was lost or
  // repeated.
  EXPECT_EQ(frames[0], testing::CountingSample(got.frames, 1)) << "continues the stream";

  EXPECT_EQ(PaceInRealTime(nullptr), nullptr);
}

}  // namespace
}  // namespace vscope
