/*
 * Tests QueuedRecordingService on a FakeBackend. A fixture opens the service with Manual or
 * Threaded filling and queues prepared headers from a set of three small buffers, and the tests
 * then check recorded byte counts, header flags and whether the contents follow the counting
 * pattern. With Manual filling the test completes buffers itself through CompleteBuffers; with
 * Threaded filling the service fills them on its own thread, so those tests poll under a deadline.
 * Teardown keeps the order reset, then unprepare, then close, because a header still queued makes
 * both unprepare and close fail.
 */
#include "capture/recording/QueuedRecordingService.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "capture/FakeBackend.h"

namespace vscope {
namespace {

using testing::CountingSample;
using testing::FakeBackend;
using testing::StereoFormat;
using Filling = QueuedRecordingService::Filling;
using namespace std::chrono_literals;

// Each frame is stereo 16-bit, 4 bytes, so a full test buffer records 4 * kFrames = 40 bytes.
constexpr uint32_t kFrames = 10;  // per test buffer

class RecordingServiceTest : public ::testing::Test {
 protected:
  // script_ has to be filled in before this call, which hands it to the backend. backend_ keeps a
  // raw pointer taken before ownership moves, so tests can change openResult or devices later. An
  // ASSERT here only leaves this helper, not the test.
  void Open(Filling filling) {
    auto backend = std::make_unique<FakeBackend>();
    backend_ = backend.get();
    backend_->script = script_;
    service_ = std::make_unique<QueuedRecordingService>(std::move(backend), filling);
    const WAVEFORMATEX format = StereoFormat(22050);
    ASSERT_EQ(service_->waveInOpen(&handle_, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  }
  // The order of the list is the order in which buffers fill. Queue({2, 0, 1}) puts stream frames
  // 0..9 in buffer 2, 10..19 in buffer 0 and 20..29 in buffer 1.
  void Queue(std::initializer_list<size_t> order) {
    for (size_t k : order) {
      ASSERT_EQ(service_->waveInPrepareHeader(handle_, &buffers_.headers[k], 32), MMSYSERR_NOERROR);
      ASSERT_EQ(service_->waveInAddBuffer(handle_, &buffers_.headers[k], 32), MMSYSERR_NOERROR);
    }
  }
  // Bytes recorded, not frames: 40 for a full buffer, 16 for one holding four frames.
  uint32_t Recorded(size_t k) const { return buffers_.headers[k].dwBytesRecorded.load(); }
  // Every buffer frame equals the counting pattern starting at `first`.
  void ExpectFrames(size_t k, uint64_t first) const {
    // `first` is the stream frame index of the buffer's first frame, so the second buffer filled
    // is checked with first = kFrames. Both channels are compared.
    for (uint32_t i = 0; i < kFrames; ++i) {
      ASSERT_EQ(buffers_.Sample(k, i, 1), CountingSample(first + i, 1)) << "buffer " << k;
      ASSERT_EQ(buffers_.Sample(k, i, 2), CountingSample(first + i, 2)) << "buffer " << k;
    }
  }
  // Reset comes first because a header still in the queue makes unprepare and close return
  // WAVERR_STILLPLAYING.
  void StopAndClose() {
    EXPECT_EQ(service_->waveInReset(handle_), MMSYSERR_NOERROR);
    for (auto& h : buffers_.headers) {
      EXPECT_EQ(service_->waveInUnprepareHeader(handle_, &h, 32), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(service_->waveInClose(handle_), MMSYSERR_NOERROR);
  }

  testing::CountingScript script_;
  FakeBackend* backend_ = nullptr;
  std::unique_ptr<QueuedRecordingService> service_;
  HWAVEIN handle_ = nullptr;
  // Three buffers of kFrames frames each, shared by every test of the fixture.
  testing::TestBuffers<3> buffers_{kFrames};
};

TEST_F(RecordingServiceTest, ManualFillingFollowsQueueOrderOnceStarted) {
  Open(Filling::Manual);
  Queue({2, 0, 1});
  // Manual filling completes nothing until waveInStart, even with buffers queued.
  EXPECT_EQ(service_->CompleteBuffers(handle_, 1), 0u) << "nothing is recorded before start";
  service_->waveInStart(handle_);
  service_->waveInStart(handle_);  // repeated start is harmless

  EXPECT_EQ(service_->CompleteBuffers(handle_, 1), 1u);
  EXPECT_EQ(Recorded(2), 4 * kFrames);
  EXPECT_EQ(Recorded(0), 0u);
  ExpectFrames(2, 0);
  EXPECT_EQ(buffers_.headers[2].dwFlags, WHDR_PREPARED | WHDR_DONE);

  // Asking for five completes only as many as are queued: buffers 0 and 1, with frames 10..19 and
  // 20..29.
  EXPECT_EQ(service_->CompleteBuffers(handle_, 5), 2u) << "only two buffers were left queued";
  ExpectFrames(0, kFrames);
  ExpectFrames(1, 2 * kFrames);

  // A buffer handed back goes behind the queue and continues the stream.
  buffers_.headers[2].dwBytesRecorded.store(0);
  // Clearing the count and adding the header again puts it behind the queue. Its flags drop DONE
  // and gain INQUEUE, and it next receives frames 30..39.
  ASSERT_EQ(service_->waveInAddBuffer(handle_, &buffers_.headers[2], 32), MMSYSERR_NOERROR);
  EXPECT_EQ(buffers_.headers[2].dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
  EXPECT_EQ(service_->CompleteBuffers(handle_, 1), 1u);
  ExpectFrames(2, 3 * kFrames);
  StopAndClose();
}

TEST_F(RecordingServiceTest, ResetReturnsEveryQueuedBufferAPartOneWithItsCount) {
  // The source offers 14 frames: buffer 0 takes 10 and buffer 1 takes 4 (16 bytes).
  // CompleteBuffers therefore reports one full buffer, and reset returns the partial one with its
  // count.
  script_.available = kFrames + 4;  // the second buffer gets only four frames
  Open(Filling::Manual);
  Queue({0, 1, 2});
  service_->waveInStart(handle_);
  EXPECT_EQ(service_->CompleteBuffers(handle_, 3), 1u);

  ASSERT_EQ(service_->waveInReset(handle_), MMSYSERR_NOERROR);
  EXPECT_EQ(Recorded(0), 4 * kFrames);
  EXPECT_EQ(Recorded(1), 4 * 4u);
  EXPECT_EQ(Recorded(2), 0u);
  for (const auto& h : buffers_.headers) {
    EXPECT_EQ(h.dwFlags, WHDR_PREPARED | WHDR_DONE);
  }
  EXPECT_EQ(service_->CompleteBuffers(handle_, 1), 0u) << "nothing is queued after a reset";
  StopAndClose();
}

TEST_F(RecordingServiceTest, RefusesMisuseOfHeadersAndDevices) {
  Open(Filling::Manual);
  WAVEHDR& h = buffers_.headers[0];
  EXPECT_EQ(service_->waveInAddBuffer(handle_, &h, 32), WAVERR_UNPREPARED);
  Queue({0});
  EXPECT_EQ(service_->waveInAddBuffer(handle_, &h, 32), WAVERR_STILLPLAYING);
  EXPECT_EQ(service_->waveInUnprepareHeader(handle_, &h, 32), WAVERR_STILLPLAYING);
  EXPECT_EQ(service_->waveInClose(handle_), WAVERR_STILLPLAYING);

  WAVEHDR& odd = buffers_.headers[1];
  // 38 bytes is not a whole number of 4-byte frames, so the add is refused even though the header
  // is prepared.
  odd.dwBufferLength = 4 * kFrames - 2;  // not a whole number of frames
  service_->waveInPrepareHeader(handle_, &odd, 32);
  EXPECT_EQ(service_->waveInAddBuffer(handle_, &odd, 32), MMSYSERR_INVALPARAM);
  EXPECT_EQ(service_->waveInAddBuffer(handle_, nullptr, 32), MMSYSERR_INVALPARAM);

  HWAVEIN other = nullptr;
  const WAVEFORMATEX stereo = StereoFormat(44100);
  WAVEFORMATEX mono = stereo;
  mono.nChannels = 1;
  mono.nBlockAlign = 2;
  mono.nAvgBytesPerSec = 88200;
  // The fake lists one device by default, so id 1 is out of range. The mono format is refused as a
  // bad format, and the unknown callback flags 0x30000 as an invalid parameter.
  EXPECT_EQ(service_->waveInOpen(&other, 1, &stereo, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(service_->waveInOpen(&other, 0, &mono, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  EXPECT_EQ(service_->waveInOpen(&other, 0, &stereo, 0, 0, 0x30000), MMSYSERR_INVALPARAM);
  // The backend's open failure is passed through unchanged, and the output handle stays null.
  backend_->openResult = MMSYSERR_ALLOCATED;
  EXPECT_EQ(service_->waveInOpen(&other, 0, &stereo, 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
  EXPECT_EQ(other, nullptr);
  StopAndClose();
}

TEST_F(RecordingServiceTest, StaleAndForeignHandlesAreRefused) {
  Open(Filling::Manual);
  const HWAVEIN stale = handle_;
  ASSERT_EQ(service_->waveInClose(stale), MMSYSERR_NOERROR);
  QueuedRecordingService other(std::make_unique<FakeBackend>(), Filling::Manual);
  HWAVEIN foreign = nullptr;
  const WAVEFORMATEX format = StereoFormat(22050);
  ASSERT_EQ(other.waveInOpen(&foreign, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);

  WAVEHDR& h = buffers_.headers[0];
  // The refused handles are null, one already closed, one belonging to another service, and a
  // header address cast to a handle. Every call must refuse each of them and leave the header's
  // flags at zero; WaitForRecorded must simply return.
  for (const HWAVEIN bad : {HWAVEIN{nullptr}, stale, foreign, reinterpret_cast<HWAVEIN>(&h)}) {
    EXPECT_EQ(service_->waveInPrepareHeader(bad, &h, 32), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(service_->waveInAddBuffer(bad, &h, 32), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(service_->waveInStart(bad), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(service_->waveInReset(bad), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(service_->waveInUnprepareHeader(bad, &h, 32), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(service_->waveInClose(bad), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(service_->CompleteBuffers(bad, 1), 0u);
    service_->WaitForRecorded(bad, 1ms);
  }
  EXPECT_EQ(h.dwFlags, 0u) << "a refused call leaves the header alone";
  EXPECT_EQ(other.waveInClose(foreign), MMSYSERR_NOERROR) << "still valid where it belongs";
}

TEST_F(RecordingServiceTest, CapsFollowTheLatestListing) {
  Open(Filling::Manual);
  // Devices are read from the backend at query time, so a device added after Open is counted.
  backend_->devices.push_back(testing::Caps("Second Input", WAVE_FORMAT_2S16));
  EXPECT_EQ(service_->waveInGetNumDevs(), 2u);
  WAVEINCAPSA caps{};
  caps.dwFormats = 0xdead;
  // With two devices, index 2 is out of range.
  EXPECT_EQ(service_->waveInGetDevCapsA(2, &caps, 48), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(caps.dwFormats, 0xdeadu) << "a failed query leaves the record alone";
  EXPECT_EQ(service_->waveInGetDevCapsA(1, &caps, 48), MMSYSERR_NOERROR);
  EXPECT_EQ(DeviceName(caps), "Second Input");
  EXPECT_EQ(caps.dwFormats, WAVE_FORMAT_2S16);
  EXPECT_EQ(service_->waveInClose(handle_), MMSYSERR_NOERROR);
}

// Polls with a deadline: the device thread runs on its own time.
bool PollUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST_F(RecordingServiceTest, ThreadedFillingPublishesCompleteBuffersAndWakesTheReader) {
  Open(Filling::Threaded);
  // Buffer 0 is queued last, so once it is full all three are.
  Queue({1, 2, 0});
  service_->waveInStart(handle_);
  ASSERT_TRUE(PollUntil([&] { return Recorded(0) == 4 * kFrames; }));
  ExpectFrames(1, 0);
  ExpectFrames(2, kFrames);
  ExpectFrames(0, 2 * kFrames);

  // Completed buffers not yet taken: the wait returns at once.
  auto before = std::chrono::steady_clock::now();
  // Full buffers not yet taken make the wait return at once.
  service_->WaitForRecorded(handle_, 10s);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);

  // Once they are taken, it waits for the next one, here out to the timeout.
  for (auto& h : buffers_.headers) {
    // Clearing the counts marks the buffers as taken. With nothing queued, the wait then runs out
    // its 30 ms.
    h.dwBytesRecorded.store(0);
  }
  before = std::chrono::steady_clock::now();
  service_->WaitForRecorded(handle_, 30ms);
  EXPECT_GE(std::chrono::steady_clock::now() - before, 30ms);

  // A buffer queued later wakes a waiting reader.
  std::thread requeue([&] {
    std::this_thread::sleep_for(20ms);
    // Added from another thread while the reader waits. The wait must wake and return with buffer
    // 1 holding frames 30..39.
    service_->waveInAddBuffer(handle_, &buffers_.headers[1], 32);
  });
  before = std::chrono::steady_clock::now();
  service_->WaitForRecorded(handle_, 10s);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  requeue.join();
  EXPECT_EQ(Recorded(1), 4 * kFrames);
  ExpectFrames(1, 3 * kFrames);
  StopAndClose();
}

// The descriptor an event loop watches instead of waiting in the service: readable once a
// buffer completes, and again quiet once cleared, with the same descriptor across opens.
TEST_F(RecordingServiceTest, CompletionDescriptorTurnsReadableForEachCompletedBuffer) {
  const auto readable = [this] {
    // A zero timeout makes poll only test readiness, without blocking.
    pollfd p{service_->CompletionDescriptor(), POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
  };
  Open(Filling::Manual);
  const int descriptor = service_->CompletionDescriptor();
  ASSERT_GE(descriptor, 0);
  Queue({0, 1});
  service_->waveInStart(handle_);
  EXPECT_FALSE(readable()) << "nothing completed yet";
  ASSERT_EQ(service_->CompleteBuffers(handle_, 1), 1u);
  EXPECT_TRUE(readable());
  // Clearing the signal turns the descriptor quiet again, and clearing it twice changes nothing.
  service_->ClearCompletion();
  EXPECT_FALSE(readable());
  service_->ClearCompletion();  // clearing a quiet signal is harmless
  EXPECT_FALSE(readable());
  StopAndClose();

  const WAVEFORMATEX format = StereoFormat(22050);
  ASSERT_EQ(service_->waveInOpen(&handle_, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  // Closing and reopening keeps the same descriptor, so an event loop can register it once.
  EXPECT_EQ(service_->CompletionDescriptor(), descriptor);
  StopAndClose();

  // The filling thread raises it too, which is what the program's event loop sees.
  Open(Filling::Threaded);
  Queue({2});
  service_->waveInStart(handle_);
  ASSERT_TRUE(PollUntil(readable));
  EXPECT_EQ(Recorded(2), 4 * kFrames);
  StopAndClose();
}

// `name` serves both PrintTo and the suite's name generator, so the instances are called Manual
// and Threaded.
struct FailCase {
  const char* name;
  Filling filling;
};

void PrintTo(const FailCase& c, std::ostream* os) {
  *os << c.name;
}

class FailingSourceTest : public RecordingServiceTest,
                          public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailingSourceTest, StopsFillingAndStillResetsAndCloses) {
  std::atomic<bool> failed{false};
  // The source fails after 13 frames. Buffer 0 fills, buffer 1 gets 3 frames (12 bytes), and
  // buffer 2 gets none.
  script_.failAfter = kFrames + 3;
  script_.failureReported = &failed;
  Open(GetParam().filling);
  Queue({0, 1, 2});
  service_->waveInStart(handle_);
  if (GetParam().filling == Filling::Manual) {
    // The second call completes nothing because the source has already failed.
    EXPECT_EQ(service_->CompleteBuffers(handle_, 3), 1u);
    EXPECT_EQ(service_->CompleteBuffers(handle_, 3), 0u);
  } else {
    // The backend sets `failed` when it reports the failure. The wait afterwards must still return
    // on a dead input.
    ASSERT_TRUE(PollUntil([&] { return failed.load(); }));
    service_->WaitForRecorded(handle_, 20ms);  // must come back: no hang on a dead input
  }
  EXPECT_EQ(Recorded(0), 4 * kFrames);
  StopAndClose();
  // Buffer 1's partial count can be read only after the reset returns it.
  EXPECT_EQ(Recorded(1), 4 * 3u) << "the frames before the failure are kept";
  EXPECT_EQ(Recorded(2), 0u);
}

INSTANTIATE_TEST_SUITE_P(Fillings, FailingSourceTest,
                         ::testing::Values(FailCase{"Manual", Filling::Manual},
                                           FailCase{"Threaded", Filling::Threaded}),
                         [](const ::testing::TestParamInfo<FailCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace vscope
