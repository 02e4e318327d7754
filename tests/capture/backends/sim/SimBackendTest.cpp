/*
 * Checks the simulated backend's three devices and which formats each opens. Then runs a capture
 * engine on it in real time to confirm buffers arrive at about ten a second while the thread
 * sleeps between them.
 */
#include "capture/backends/sim/SimBackend.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "capture/FakeBackend.h"
#include "capture/engine/CaptureEngine.h"
#include "capture/recording/QueuedRecordingService.h"

namespace vscope {
namespace {

using namespace std::chrono_literals;

TEST(SimBackend, OffersBothRatesOneRateAndNeither) {
  const auto backend = CreateSimBackend();
  const auto devices = backend->ListDevices();
  ASSERT_EQ(devices.size(), 3u);
  // Device 0 carries both stereo 16-bit bits, device 1 only the 22050 Hz one, and device 2
  // neither.
  const uint32_t expectedFormats[] = {WAVE_FORMAT_2S16 | WAVE_FORMAT_4S16, WAVE_FORMAT_2S16, 0};
  for (size_t d = 0; d < devices.size(); ++d) {
    // The 32-byte name field must hold a NUL within its length.
    EXPECT_NE(std::memchr(devices[d].szPname, 0, 32), nullptr) << "name of at most 31 chars";
    EXPECT_FALSE(DeviceName(devices[d]).empty());
    EXPECT_EQ(devices[d].dwFormats & (WAVE_FORMAT_2S16 | WAVE_FORMAT_4S16), expectedFormats[d]);
  }
  EXPECT_EQ(DeviceName(devices[0]), "Simulated Signal Generator");

  struct Open {
    uint32_t device;
    uint32_t rate;
    MMRESULT result;
  };
  for (const Open& open : {Open{0, 44100, MMSYSERR_NOERROR}, Open{1, 22050, MMSYSERR_NOERROR},
                           Open{1, 44100, WAVERR_BADFORMAT}, Open{2, 22050, WAVERR_BADFORMAT},
                           Open{3, 22050, MMSYSERR_BADDEVICEID}}) {
    std::unique_ptr<FrameSource> source;
    EXPECT_EQ(backend->OpenSource(open.device, testing::StereoFormat(open.rate), source),
              open.result)
        << open.device << " at " << open.rate;
    // A source exists exactly when the open succeeded.
    EXPECT_EQ(source != nullptr, open.result == MMSYSERR_NOERROR);
  }
}

// CPU time used by the calling thread alone, in seconds, so time spent asleep is not counted.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Real time: the simulated device completes a buffer every 100 ms, and the capture loop sleeps
// while it waits. Bounds are loose because the machine is shared.
TEST(SimBackend, CompletesAboutTenBuffersASecondWithoutBusyWaiting) {
  auto s = std::make_unique<ScopeState>();
  s->SampleRate = 44100;
  s->TimeBaseMs = 2.0f;
  QueuedRecordingService service(CreateSimBackend());
  CaptureEngine engine(*s, service);
  int passes = 0;
  engine.SetMessagePump([&] { ++passes; });
  ASSERT_EQ(engine.Start(), CaptureEngine::StartResult::Started);

  const auto begin = std::chrono::steady_clock::now();
  const double cpuBegin = ThreadCpuSeconds();
  const auto deadline = begin + 10s;
  // Ends after ten buffers have been shown or dropped, or after ten seconds at worst.
  while (engine.FramesShown() + engine.DroppedBuffers() < 10 &&
         std::chrono::steady_clock::now() < deadline) {
    engine.Pass();
  }
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - begin;
  const double cpu = ThreadCpuSeconds() - cpuBegin;
  engine.Stop();

  EXPECT_GE(engine.FramesShown() + engine.DroppedBuffers(), 10u);
  EXPECT_GT(wall.count(), 0.6) << "ten buffers of 100 ms cannot arrive much sooner";
  EXPECT_LT(wall.count(), 5.0);
  // A busy-waiting loop would spend nearly all of the wall time on this thread.
  EXPECT_LT(cpu, 0.25 * wall.count()) << "the loop must sleep while it waits";
  EXPECT_LT(passes, 2000) << "each pass waits for a buffer or its timeout";
}

}  // namespace
}  // namespace vscope
