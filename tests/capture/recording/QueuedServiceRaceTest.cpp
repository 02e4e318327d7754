// The device thread and the reader share the buffers and their counts. These runs stress that
// hand-over; they also run as their own ThreadSanitizer build (tests/Extra.cmake).

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "capture/FakeBackend.h"
#include "capture/backends/sim/SimBackend.h"
#include "capture/recording/QueuedRecordingService.h"

namespace vscope {
namespace {

using namespace std::chrono_literals;
using testing::CountingSample;
using testing::StereoFormat;

constexpr uint32_t kFrames = 64;
constexpr size_t kBuffers = 10;

// Every frame of a full buffer continues the counting pattern from its first frame.
bool IsOneRun(const testing::TestBuffers<kBuffers>& b, size_t k) {
  const auto first = static_cast<uint16_t>(b.Sample(k, 0, 1));
  for (uint32_t i = 0; i < kFrames; ++i) {
    if (b.Sample(k, i, 1) != CountingSample(first + i, 1) ||
        b.Sample(k, i, 2) != CountingSample(first + i, 2)) {
      return false;
    }
  }
  return true;
}

TEST(QueuedServiceRace, ReaderAndDeviceThreadHandBuffersOverCleanly) {
  QueuedRecordingService service(std::make_unique<testing::FakeBackend>());
  HWAVEIN h = nullptr;
  const WAVEFORMATEX format = StereoFormat(44100);
  ASSERT_EQ(service.waveInOpen(&h, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  testing::TestBuffers<kBuffers> b(kFrames);
  const auto deadline = std::chrono::steady_clock::now() + 60s;

  // Each cycle is a short run: queue, process a while, reset in the middle of filling. Every
  // other cycle the reader polls without waiting, so that nothing but the recorded count
  // orders its reads after the device's writes.
  for (int cycle = 0; cycle < 10; ++cycle) {
    const bool polling = cycle % 2 == 1;
    for (auto& header : b.headers) {
      service.waveInPrepareHeader(h, &header, 32);
      service.waveInAddBuffer(h, &header, 32);
    }
    service.waveInStart(h);
    int processed = 0;
    while (processed < 200 && std::chrono::steady_clock::now() < deadline) {
      if (polling) {
        std::this_thread::yield();
      } else {
        service.WaitForRecorded(h, 10ms);
      }
      for (size_t k = 0; k < kBuffers; ++k) {
        if (b.headers[k].dwBytesRecorded.load(std::memory_order_acquire) == 4 * kFrames) {
          ASSERT_TRUE(IsOneRun(b, k)) << "cycle " << cycle << " buffer " << k;
          b.headers[k].dwBytesRecorded.store(0);
          service.waveInAddBuffer(h, &b.headers[k], 32);
          service.waveInStart(h);
          ++processed;
        }
      }
    }
    ASSERT_GE(processed, 200) << "cycle " << cycle;
    service.waveInReset(h);
    for (auto& header : b.headers) {
      EXPECT_EQ(header.dwFlags & WHDR_INQUEUE, 0u);
      EXPECT_LE(header.dwBytesRecorded.load(), 4 * kFrames);
      EXPECT_EQ(service.waveInUnprepareHeader(h, &header, 32), MMSYSERR_NOERROR);
    }
  }
  EXPECT_EQ(service.waveInClose(h), MMSYSERR_NOERROR);
}

TEST(QueuedServiceRace, CloseWakesAWaiterOnAnotherThread) {
  QueuedRecordingService service(std::make_unique<testing::FakeBackend>());
  HWAVEIN h = nullptr;
  const WAVEFORMATEX format = StereoFormat(22050);
  ASSERT_EQ(service.waveInOpen(&h, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  service.waveInStart(h);
  std::chrono::steady_clock::duration waited{};
  std::thread waiter([&] {
    const auto begin = std::chrono::steady_clock::now();
    service.WaitForRecorded(h, 20s);
    waited = std::chrono::steady_clock::now() - begin;
  });
  std::this_thread::sleep_for(20ms);  // let it start waiting; the result holds either way
  EXPECT_EQ(service.waveInClose(h), MMSYSERR_NOERROR);
  waiter.join();
  EXPECT_LT(waited, 10s);
}

// An input whose reads wait until they are interrupted, as a live input does on a long request
// while its server is frozen.
class HoldingSource final : public FrameSource {
 public:
  ReadResult Read(int16_t* /*dst*/, size_t /*frames*/) override {
    std::unique_lock lock(mutex_);
    ++reads_;
    changed_.notify_all();
    changed_.wait_for(lock, 60s, [this] { return interrupted_; });
    interrupted_ = false;
    return {};
  }
  void Interrupt() override {
    const std::lock_guard lock(mutex_);
    interrupted_ = true;
    changed_.notify_all();
  }
  // Waits until the count-th read has begun.
  bool Reading(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [this, count] { return reads_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int reads_ = 0;
  bool interrupted_ = false;
};

class HoldingBackend final : public AudioBackend {
 public:
  explicit HoldingBackend(HoldingSource*& opened) : opened_(opened) {}
  std::vector<WAVEINCAPSA> ListDevices() override {
    return {testing::Caps("Holding", WAVE_FORMAT_4S16)};
  }
  MMRESULT OpenSource(uint32_t, const WAVEFORMATEX&,
                      std::unique_ptr<FrameSource>& source) override {
    auto holding = std::make_unique<HoldingSource>();
    opened_ = holding.get();
    source = std::move(holding);
    return MMSYSERR_NOERROR;
  }

 private:
  HoldingSource*& opened_;
};

// A reset, and a service going away with its device running, end a read that waits instead of
// waiting for it.
TEST(QueuedServiceRace, ResetAndShutdownInterruptAWaitingRead) {
  HoldingSource* source = nullptr;
  auto service = std::make_unique<QueuedRecordingService>(std::make_unique<HoldingBackend>(source));
  HWAVEIN h = nullptr;
  const WAVEFORMATEX format = StereoFormat(44100);
  ASSERT_EQ(service->waveInOpen(&h, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  ASSERT_NE(source, nullptr);
  testing::TestBuffers<1> b(4410);
  auto queueAndStart = [&] {
    service->waveInPrepareHeader(h, &b.headers[0], 32);
    service->waveInAddBuffer(h, &b.headers[0], 32);
    service->waveInStart(h);
  };
  queueAndStart();
  ASSERT_TRUE(source->Reading(1));
  auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(service->waveInReset(h), MMSYSERR_NOERROR);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
  EXPECT_NE(b.headers[0].dwFlags & WHDR_DONE, 0u);

  queueAndStart();
  ASSERT_TRUE(source->Reading(2));
  begin = std::chrono::steady_clock::now();
  service.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
}

TEST(QueuedServiceRace, PacedSimulatedDeviceRunsAndResetsWhileItWaits) {
  QueuedRecordingService service(CreateSimBackend());
  HWAVEIN h = nullptr;
  const WAVEFORMATEX format = StereoFormat(22050);
  ASSERT_EQ(service.waveInOpen(&h, 1, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  testing::TestBuffers<2> b(4410);  // 200 ms each, filled in reads of at most 50 ms
  for (auto& header : b.headers) {
    service.waveInPrepareHeader(h, &header, 32);
    service.waveInAddBuffer(h, &header, 32);
  }
  service.waveInStart(h);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (b.headers[0].dwBytesRecorded.load(std::memory_order_acquire) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    service.WaitForRecorded(h, 10ms);
  }
  EXPECT_EQ(b.headers[0].dwBytesRecorded.load(), 4 * 4410u);
  service.waveInReset(h);  // buffer 1 is being filled at this moment
  const uint32_t partial = b.headers[1].dwBytesRecorded.load();
  EXPECT_LT(partial, 4 * 4410u);
  EXPECT_EQ(partial % 4, 0u);
  EXPECT_EQ(b.headers[1].dwFlags & WHDR_INQUEUE, 0u);
  for (auto& header : b.headers) {
    service.waveInUnprepareHeader(h, &header, 32);
  }
  EXPECT_EQ(service.waveInClose(h), MMSYSERR_NOERROR);
}

}  // namespace
}  // namespace vscope
