/*
 * Steps CaptureEngine by hand over the simulated backend, with buffers completed only on request
 * and every service call logged. Checks the format, memory and wave headers set up at start, the
 * close sequence at stop, and which buffer each pass shows and how it queues full buffers again.
 * Also covers DC offset measurement, a restart at a new rate, and refused starts. The frame
 * handler collects the index of each buffer shown.
 */
#include "capture/engine/CaptureEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/CallLog.h"
#include "capture/backends/sim/SimBackend.h"
#include "capture/backends/sim/SimSignalSource.h"
#include "capture/recording/QueuedRecordingService.h"

namespace vscope {
namespace {

using Calls = std::vector<std::string>;

// Builds calls such as "unprepare 0", one for each index, in the given order.
Calls Numbered(const std::string& call, std::initializer_list<int> indices) {
  Calls calls;
  for (int k : indices) {
    calls.push_back(call + " " + std::to_string(k));
  }
  return calls;
}

// The simulated devices, stepped by hand, with every service call written down.
class CaptureEngineTest : public ::testing::Test {
 protected:
  CaptureEngineTest() {
    s_->SampleRate = 22050;
    s_->TimeBaseMs = 5.0f;  // one buffer per frame
    engine_.SetFrameHandler([this] { shown_.push_back(s_->ReadyBuffer); });
  }

  // Fails the test unless every requested completion happened.
  void Complete(size_t count) {
    ASSERT_EQ(service_.CompleteBuffers(s_->WaveInHandle, count), count);
  }
  // A buffer counts as full when the device recorded its whole length.
  bool Full(int k) const {
    return s_->WaveHeaders[k].dwBytesRecorded.load() == static_cast<uint32_t>(s_->BufferBytes);
  }
  // Frame i of the stream the simulated generator delivers, channel 1.
  static int16_t Generated(uint64_t frame) { return SimSignalSource::Channel1(frame, 22050); }

  std::unique_ptr<ScopeState> s_ = std::make_unique<ScopeState>();
  QueuedRecordingService service_{CreateSimBackend(), QueuedRecordingService::Filling::Manual};
  testing::CallLog log_{service_, *s_};
  CaptureEngine engine_{*s_, log_};
  std::vector<int32_t> shown_;
};

TEST_F(CaptureEngineTest, StartQueuesTenBuffersAndStopClosesTheDevice) {
  ASSERT_EQ(engine_.Start(), CaptureEngine::StartResult::Started);
  EXPECT_TRUE(s_->Recording);
  // 100 ms at 22050 Hz is 2205 frames of 4 bytes, which is 8820 bytes.
  EXPECT_EQ(s_->BufferBytes, 8820);
  EXPECT_EQ(s_->WaveHdrSize, 32);
  ASSERT_NE(s_->WaveFormat, nullptr);
  const WAVEFORMATEX& f = *s_->WaveFormat;
  EXPECT_EQ(f.wFormatTag, 1);
  EXPECT_EQ(f.nChannels, 2);
  EXPECT_EQ(f.nSamplesPerSec, 22050u);
  // 22050 frames a second times the 4-byte block.
  EXPECT_EQ(f.nAvgBytesPerSec, 88200u);
  EXPECT_EQ(f.nBlockAlign, 4);
  EXPECT_EQ(f.wBitsPerSample, 16);
  EXPECT_EQ(f.cbSize, 0);
  // Each header's data starts 8820 elements after the previous one in the int16 capture memory.
  EXPECT_EQ(s_->CaptureMemory.size(), 88200u);
  for (int k = 0; k < BufferCount; ++k) {
    EXPECT_EQ(s_->WaveHeaders[k].lpData,
              reinterpret_cast<char*>(s_->CaptureMemory.data() + k * 8820));
    EXPECT_EQ(s_->WaveHeaders[k].dwBufferLength, 8820u);
  }
  // Each buffer is prepared and then added before the next, and start comes only after all ten.
  Calls expected{"open 0"};
  for (int k = 0; k < BufferCount; ++k) {
    expected.push_back("prepare " + std::to_string(k));
    expected.push_back("add " + std::to_string(k));
  }
  expected.push_back("start");
  EXPECT_EQ(log_.calls, expected);

  Complete(BufferCount);
  log_.calls.clear();
  const HWAVEIN handle = s_->WaveInHandle;
  engine_.Stop();
  // Stop resets, unprepares every buffer in order, then closes.
  expected = {"reset"};
  for (const auto& call : Numbered("unprepare", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) {
    expected.push_back(call);
  }
  expected.push_back("close");
  EXPECT_EQ(log_.calls, expected);
  EXPECT_EQ(s_->WaveFormat, nullptr);
  EXPECT_FALSE(engine_.DeviceOpen());
  EXPECT_EQ(s_->CaptureMemory.size(), 88200u) << "the capture memory outlives the run";
  // Buffer 9 begins at element 9 * 8820 and holds stream frames from 9 * 2205 on, so channel 1 of
  // its frame 5 sits at offset 2 * 5.
  EXPECT_EQ(s_->CaptureMemory[9 * 8820 + 2 * 5], Generated(9 * 2205 + 5));
  // The handle Stop closed is no longer valid to the service.
  EXPECT_EQ(service_.waveInStart(handle), MMSYSERR_INVALHANDLE);
}

TEST_F(CaptureEngineTest, NewestFullBufferIsShownAndFullOnesGoBackInRecordedOrder) {
  ASSERT_EQ(engine_.Start(), CaptureEngine::StartResult::Started);
  Complete(8);  // buffers 0..7
  // This pass gives buffers 0 to 7 back to the device, queued behind 8 and 9.
  engine_.Pass();
  Complete(3);  // a late pass: the device went on with 8, 9 and then 0
  log_.calls.clear();
  shown_.clear();
  const uint64_t droppedBefore = engine_.DroppedBuffers();

  engine_.Pass();
  // Buffer 0's second fill is the eleventh buffer of the stream, starting at frame 10 * 2205.
  EXPECT_EQ(shown_, std::vector<int32_t>{0}) << "0 holds the newest audio";
  for (int i : {0, 1, 2204}) {
    EXPECT_EQ(s_->Ch1Samples[i], Generated(10 * 2205 + static_cast<uint64_t>(i)));
  }
  // Each full buffer goes back as an add followed by a start, oldest first: 8, 9, then 0.
  EXPECT_EQ(log_.calls, (Calls{"wait", "add 8", "start", "add 9", "start", "add 0", "start"}));
  // Buffers 8 and 9 were full but never shown.
  EXPECT_EQ(engine_.DroppedBuffers() - droppedBefore, 2u);

  // The device now fills the buffers still queued, then those handed back, in time order.
  for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) {
    ASSERT_FALSE(Full(k));
    Complete(1);
    EXPECT_TRUE(Full(k)) << "expected buffer " << k << " next";
  }
}

TEST_F(CaptureEngineTest, PassWithNothingFullDrawsAndQueuesNothing) {
  ASSERT_EQ(engine_.Start(), CaptureEngine::StartResult::Started);
  log_.calls.clear();
  s_->Ch1Samples[0] = 1234;
  engine_.Pass();
  // -1 means no buffer was ready, and the samples keep the value set above.
  EXPECT_EQ(s_->ReadyBuffer, -1);
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(s_->Ch1Samples[0], 1234);
  EXPECT_EQ(log_.calls, Calls{"wait"});
}

TEST_F(CaptureEngineTest, DcMeasurementWaitsForABufferFromOneToNine) {
  s_->DcRemoval = true;
  std::vector<int16_t> firstSampleCh2;
  engine_.SetFrameHandler([this, &firstSampleCh2] { firstSampleCh2.push_back(s_->Ch2Samples[0]); });
  ASSERT_EQ(engine_.Start(), CaptureEngine::StartResult::Started);

  Complete(1);
  engine_.Pass();
  EXPECT_EQ(s_->ReadyBuffer, 0);
  EXPECT_FALSE(s_->DcMeasured) << "buffer 0 never measures";
  EXPECT_EQ(s_->DcOffset2, 0);

  Complete(1);
  engine_.Pass();
  EXPECT_EQ(s_->ReadyBuffer, 1);
  EXPECT_TRUE(s_->DcMeasured);
  EXPECT_NEAR(s_->DcOffset1, 0, 10);
  // Both offsets must lie within 10 of what the generator puts on each channel.
  EXPECT_NEAR(s_->DcOffset2, SimSquareOffset, 10);

  Complete(1);
  engine_.Pass();
  const int16_t raw = SimSignalSource::Channel2(0, 22050);  // every buffer starts a period
  ASSERT_EQ(firstSampleCh2.size(), 3u);
  // The measuring pass draws uncorrected samples; correction starts on the next pass.
  EXPECT_EQ(firstSampleCh2[1], raw) << "the measuring pass still draws uncorrected";
  EXPECT_EQ(firstSampleCh2[2], raw - s_->DcOffset2);
}

TEST_F(CaptureEngineTest, RunAt44100AfterOneAt22050SetsEverythingUpAnew) {
  ASSERT_EQ(engine_.Start(), CaptureEngine::StartResult::Started);
  Complete(BufferCount);
  engine_.Pass();
  engine_.Stop();
  const int16_t kept = s_->CaptureMemory[8820 + 100];

  s_->SampleRate = 44100;
  log_.calls.clear();
  ASSERT_EQ(engine_.Start(), CaptureEngine::StartResult::Started);
  // 100 ms at 44100 Hz is 4410 frames of 4 bytes.
  EXPECT_EQ(s_->BufferBytes, 17640);
  ASSERT_EQ(s_->CaptureMemory.size(), 176400u);
  // Data recorded at the old rate survives the grow, and the new tail starts at zero.
  EXPECT_EQ(s_->CaptureMemory[8820 + 100], kept) << "resizing keeps what was recorded";
  EXPECT_EQ(s_->CaptureMemory[176399], 0);
  for (int k = 0; k < BufferCount; ++k) {
    const WAVEHDR& h = s_->WaveHeaders[k];
    EXPECT_EQ(h.lpData, reinterpret_cast<char*>(s_->CaptureMemory.data() + k * 17640));
    EXPECT_EQ(h.dwBufferLength, 17640u);
    EXPECT_EQ(h.dwBytesRecorded.load(), 0u);
  }
  // 1 open, 10 prepares, 10 adds and 1 start.
  EXPECT_EQ(log_.calls.size(), 22u) << "open, ten prepares and adds, start";

  Complete(1);
  engine_.Pass();
  EXPECT_EQ(shown_.back(), 0);
  // Frame 4409 is the last of buffer 0 at 44100 Hz and must come from the generator at the new
  // rate.
  EXPECT_EQ(s_->Ch1Samples[4409], SimSignalSource::Channel1(4409, 44100));
}

TEST_F(CaptureEngineTest, FailedOpenQueuesNothingAndKeepsRecording) {
  s_->DeviceIndex = 2;  // the simulated mono microphone refuses stereo
  // Prefilled to prove a failed open neither resizes nor clears the memory.
  s_->CaptureMemory.assign(10, 7);
  ASSERT_EQ(engine_.Start(), CaptureEngine::StartResult::OpenFailed);
  EXPECT_TRUE(s_->Recording);
  EXPECT_EQ(s_->WaveFormat, nullptr);
  EXPECT_EQ(s_->CaptureMemory, std::vector<int16_t>(10, 7));
  EXPECT_EQ(s_->WaveHeaders[0].lpData, nullptr);
  engine_.Pass();
  engine_.Stop();
  // Pass and Stop after a failed open make no further service calls.
  EXPECT_EQ(log_.calls, Calls{"open 2"});
}

TEST_F(CaptureEngineTest, UnsupportedRateOpensNothing) {
  // 0 means no rate, and the other two are neither 22050 nor 44100.
  for (uint32_t rate : {0u, 11025u, 48000u}) {
    s_->SampleRate = rate;
    EXPECT_EQ(engine_.Start(), CaptureEngine::StartResult::UnsupportedRate) << rate;
  }
  EXPECT_FALSE(s_->Recording);
  EXPECT_EQ(s_->BufferBytes, 0);
  EXPECT_TRUE(log_.calls.empty());
}

}  // namespace
}  // namespace vscope
