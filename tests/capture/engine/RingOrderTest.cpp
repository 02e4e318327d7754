// The ring of capture buffers must stay in time order when passes come late and find several
// buffers full at once: at the slowest time base a window joins the ready buffer to the one
// before it in the ring, which is only the audio before it while the ring keeps its order.
// These runs also build under ThreadSanitizer (tests/Extra.cmake), where the threaded one shows
// that the window never reads a buffer the device is filling.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/FakeBackend.h"
#include "capture/engine/CaptureEngine.h"
#include "capture/recording/PacedFrameSource.h"
#include "capture/recording/QueuedRecordingService.h"

namespace vscope {
namespace {

using namespace std::chrono_literals;
using testing::CountingSample;

constexpr int kFrames = 2205;  // one buffer at 22050 Hz

// The counting source's channel 1 for frame `frame`.
int16_t Count(uint64_t frame) {
  return CountingSample(frame, 1);
}

// Empty when the 200 ms window is one unbroken stretch of the counting source, else where it
// breaks.
std::string WindowBreak(const ScopeState& s) {
  for (int i = 0; i + 1 < 2 * kFrames; ++i) {
    if (s.Ch1Samples[i + 1] != static_cast<int16_t>((s.Ch1Samples[i] + 1) % 32768)) {
      return "window breaks after position " + std::to_string(i) + " (" +
             std::to_string(s.Ch1Samples[i]) + " then " + std::to_string(s.Ch1Samples[i + 1]) + ")";
    }
  }
  return {};
}

ScopeState& SlowestTimeBase(ScopeState& s) {
  s.SampleRate = 22050;
  s.TimeBaseMs = 10.0f;  // the window holds the ready buffer and the one before it
  return s;
}

TEST(RingOrder, SeveralBuffersFullAtOnceKeepEveryWindowInTimeOrder) {
  auto s = std::make_unique<ScopeState>();
  QueuedRecordingService service(std::make_unique<testing::FakeBackend>(),
                                 QueuedRecordingService::Filling::Manual);
  CaptureEngine engine(SlowestTimeBase(*s), service);
  ASSERT_EQ(engine.Start(), CaptureEngine::StartResult::Started);

  // Buffers completed between two passes: late passes at the ring's wrap and in its middle,
  // with single ones between, over several turns of the ring.
  const std::vector<size_t> bursts = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // a first turn, in order
                                      2, 3, 1, 1, 2, 1, 2, 1, 1, 3, 2, 3, 3, 1, 2, 2, 1,
                                      3, 1, 1, 1, 2, 2, 2, 1, 3, 3, 3, 1, 1, 2, 1, 3};
  uint64_t recorded = 0;
  int burstsOverTheWrap = 0;
  for (size_t pass = 0; pass < bursts.size(); ++pass) {
    const int firstOfBurst = static_cast<int>(recorded % BufferCount);
    ASSERT_EQ(service.CompleteBuffers(s->WaveInHandle, bursts[pass]), bursts[pass]);
    recorded += bursts[pass];
    burstsOverTheWrap += bursts[pass] > 1 && firstOfBurst + bursts[pass] > BufferCount ? 1 : 0;
    engine.Pass();

    SCOPED_TRACE("pass " + std::to_string(pass));
    ASSERT_GE(s->ReadyBuffer, 0);
    if (pass < BufferCount) {
      EXPECT_EQ(s->ReadyBuffer, static_cast<int>(pass)) << "one buffer a pass: in number order";
    }
    // The ready buffer is the newest recorded, the one before it in the window the audio before.
    EXPECT_EQ(s->Ch1Samples[kFrames], Count((recorded - 1) * kFrames));
    if (recorded > 1) {
      EXPECT_EQ(WindowBreak(*s), "");
    }
    for (const WAVEHDR& h : s->WaveHeaders) {
      ASSERT_EQ(h.dwBytesRecorded.load(), 0u) << "every full buffer goes back to the device";
    }
  }
  EXPECT_GE(burstsOverTheWrap, 3) << "the table must reach across the wrap";
  EXPECT_EQ(engine.FramesShown(), bursts.size());
  EXPECT_EQ(engine.DroppedBuffers(), recorded - bursts.size());
}

// The counting source in real time, as a sound card delivers.
class PacedCountingBackend : public testing::FakeBackend {
 public:
  MMRESULT OpenSource(uint32_t device, const WAVEFORMATEX& format,
                      std::unique_ptr<FrameSource>& source) override {
    std::unique_ptr<FrameSource> counting;
    const MMRESULT result = FakeBackend::OpenSource(device, format, counting);
    if (result == MMSYSERR_NOERROR) {
      source = std::make_unique<PacedFrameSource>(std::move(counting), format.nSamplesPerSec);
    }
    return result;
  }
};

TEST(RingOrder, LatePassesOnARunningDeviceKeepEveryWindowInTimeOrder) {
  auto s = std::make_unique<ScopeState>();
  QueuedRecordingService service(std::make_unique<PacedCountingBackend>());
  CaptureEngine engine(SlowestTimeBase(*s), service);

  // The window is busy for a quarter of a second after showing buffer 8 (so 9, 0 and perhaps 1
  // complete meanwhile) and after buffer 4 (5, 6 and perhaps 7).
  int lastShown = -1;
  int latePasses = 0;
  std::vector<std::string> breaks;
  engine.SetMessagePump([&] {
    if (lastShown == 8 || lastShown == 4) {
      lastShown = -1;
      ++latePasses;
      std::this_thread::sleep_for(250ms);
    }
  });
  engine.SetFrameHandler([&] {
    lastShown = s->ReadyBuffer;
    // The first buffer of the run has nothing of this run before it.
    if (s->Ch1Samples[kFrames] != 0) {
      if (std::string where = WindowBreak(*s); !where.empty()) {
        breaks.push_back(std::move(where));
      }
    }
  });

  ASSERT_EQ(engine.Start(), CaptureEngine::StartResult::Started);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (latePasses < 4 && std::chrono::steady_clock::now() < deadline) {
    engine.Pass();
  }
  // One more turn of the ring after the last late pass.
  const uint64_t shownBefore = engine.FramesShown();
  while (engine.FramesShown() < shownBefore + BufferCount &&
         std::chrono::steady_clock::now() < deadline) {
    engine.Pass();
  }
  engine.Stop();

  EXPECT_GE(latePasses, 4);
  EXPECT_GT(engine.DroppedBuffers(), 0u) << "late passes found several buffers full";
  EXPECT_EQ(breaks, std::vector<std::string>{});
}

}  // namespace
}  // namespace vscope
