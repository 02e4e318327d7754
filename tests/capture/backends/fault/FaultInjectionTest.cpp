// The capture under injected faults: refused opens, inputs that vanish, overruns, short reads
// and buffers returned short. Whatever happens, the run goes on polling, stops cleanly and can
// start again.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "capture/FakeBackend.h"
#include "capture/backends/fault/FaultPlan.h"
#include "capture/backends/fault/FaultyBackend.h"
#include "capture/backends/fault/ShortBufferService.h"
#include "capture/engine/CaptureEngine.h"
#include "capture/recording/QueuedRecordingService.h"

namespace vscope {
namespace {

using testing::CountingSample;
using testing::FakeBackend;
using testing::StereoFormat;
using Filling = QueuedRecordingService::Filling;
using namespace std::chrono_literals;

// One row of the plan table: the text handed to ParseFaultPlan, whether it must parse, and the
// plan it must yield when it does.
struct PlanCase {
  const char* name;
  const char* text;
  bool valid;
  FaultPlan expected;
};

// Lets gtest name each case by its label alone in its output, rather than by a dump of the
// struct's bytes.
void PrintTo(const PlanCase& c, std::ostream* os) {
  *os << c.name;
}

class FaultPlanText : public ::testing::TestWithParam<PlanCase> {};

TEST_P(FaultPlanText, ReadsEverySettingOrSaysWhatIsWrong) {
  const PlanCase& c = GetParam();
  std::string error;
  const auto plan = ParseFaultPlan(c.text, error);
  // The parse must succeed exactly when the case says so; a refusal must carry an error that
  // mentions "fault plan", and the fields are compared only after a success.
  ASSERT_EQ(plan.has_value(), c.valid) << error;
  if (!plan) {
    EXPECT_NE(error.find("fault plan"), std::string::npos);
    return;
  }
  // Five of the plan's fields are compared; the fourth value of the expected aggregate (250 in the
  // All case) is not checked here.
  EXPECT_EQ(plan->failOpenEvery, c.expected.failOpenEvery);
  EXPECT_EQ(plan->vanishAfterMs, c.expected.vanishAfterMs);
  EXPECT_EQ(plan->overrunEveryMs, c.expected.overrunEveryMs);
  EXPECT_EQ(plan->shortReadFrames, c.expected.shortReadFrames);
  EXPECT_EQ(plan->shortBufferEvery, c.expected.shortBufferEvery);
}

// Each invalid text, whether a zero count, a key without a value, an unknown key, a trailing
// comma, a sign, junk after the digits or 2^32, must be refused whole, while the empty text parses
// to the default plan.
INSTANTIATE_TEST_SUITE_P(
    Plans, FaultPlanText,
    ::testing::Values(
        PlanCase{"Empty", "", true, {}},
        PlanCase{"All",
                 "open=3,vanish=2000,overrun=700,short=64,shortbuf=5",
                 true,
                 {3, 2000, 700, 250, 64, 5}},
        PlanCase{"Zero", "open=0", false, {}}, PlanCase{"NoValue", "vanish", false, {}},
        PlanCase{"Unknown", "melt=1", false, {}}, PlanCase{"Trailing", "short=4,", false, {}},
        PlanCase{"Signed", "short=-4", false, {}}, PlanCase{"Junk", "short=4x", false, {}},
        PlanCase{"TooBig", "short=4294967296", false, {}}),
    [](const ::testing::TestParamInfo<PlanCase>& param) { return std::string(param.param.name); });

// ---- device faults, stepped by hand at 1000 frames per second, so 1 ms is one frame ----

constexpr uint32_t kFrames = 10;  // per buffer
// At 1000 Hz a 10-frame buffer spans 10 ms, so the plan's millisecond settings count frames one to
// one.
constexpr uint32_t kRate = 1000;

struct Span {
  uint64_t first;  // frame number of the counting source
  uint64_t count;
};

struct DeviceCase {
  const char* name;
  FaultPlan plan;
  std::vector<Span> stream;  // what the completed buffers hold, one after another
  bool vanishes;
  // Checked only when the case vanishes.
  uint32_t partialFrames;  // in the buffer the reset hands back
};

void PrintTo(const DeviceCase& c, std::ostream* os) {
  *os << c.name;
}

class DeviceFaults : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceFaults, BuffersHoldTheAudioTheFaultsLeave) {
  const DeviceCase& c = GetParam();
  auto fake = std::make_unique<FakeBackend>();
  // The faults sit between the fake's counting source and the queue, and Manual filling lets
  // buffers complete only inside CompleteBuffers, so the test decides when audio arrives.
  QueuedRecordingService service(InjectDeviceFaults(std::move(fake), c.plan), Filling::Manual);
  const WAVEFORMATEX format = StereoFormat(kRate);
  HWAVEIN handle = nullptr;
  ASSERT_EQ(service.waveInOpen(&handle, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  // Two buffers suffice: one is filled while the other is read and handed back.
  testing::TestBuffers<2> buffers{kFrames};
  for (auto& h : buffers.headers) {
    service.waveInPrepareHeader(handle, &h, 32);
    service.waveInAddBuffer(handle, &h, 32);
  }
  service.waveInStart(handle);

  uint64_t expectedFrames = 0;
  for (const Span& span : c.stream) {
    expectedFrames += span.count;
  }
  // Takes buffers as they complete and hands them back, like the capture loop.
  std::vector<int16_t> stream;
  size_t next = 0;
  // The bound reads one buffer past the spans, so a plan that never vanishes still ends: None
  // expects 40 frames and reads five buffers, 50 frames. A vanished input ends the loop sooner,
  // when CompleteBuffers yields nothing.
  while (stream.size() < expectedFrames + kFrames && service.CompleteBuffers(handle, 1) == 1) {
    for (uint32_t i = 0; i < kFrames; ++i) {
      stream.push_back(buffers.Sample(next, i, 1));
      // Channel 2 is the negation of channel 1 in every frame, so a buffer whose two channels came
      // from different frames fails here.
      ASSERT_EQ(buffers.Sample(next, i, 2), -buffers.Sample(next, i, 1));
    }
    buffers.headers[next].dwBytesRecorded.store(0);
    service.waveInAddBuffer(handle, &buffers.headers[next], 32);
    // Buffers complete in the order they were queued, so with two of them the index alternates.
    next = 1 - next;
  }
  if (c.vanishes) {
    // A vanished input must have delivered exactly the spans, not one buffer more.
    ASSERT_EQ(stream.size(), expectedFrames);
    EXPECT_EQ(service.CompleteBuffers(handle, 1), 0u) << "a vanished input stays gone";
  }
  std::vector<int16_t> expected;
  for (const Span& span : c.stream) {
    for (uint64_t f = span.first; f < span.first + span.count; ++f) {
      expected.push_back(CountingSample(f, 1));
    }
  }
  // Drops the extra buffer read past the spans; a stream that came up short still differs from the
  // expected one in length.
  stream.resize(std::min<size_t>(stream.size(), expected.size()));
  EXPECT_EQ(stream, expected);

  EXPECT_EQ(service.waveInReset(handle), MMSYSERR_NOERROR);
  // The buffer being filled when the input vanished returns with only the frames that reached it:
  // for Vanishes, 25 frames fill two buffers of 10 and leave 5 frames, 20 bytes.
  if (c.vanishes) {
    EXPECT_EQ(buffers.headers[next].dwBytesRecorded.load(), c.partialFrames * 4)
        << "the buffer being filled comes back short";
  }
  for (auto& h : buffers.headers) {
    EXPECT_EQ(service.waveInUnprepareHeader(handle, &h, 32), MMSYSERR_NOERROR);
  }
  EXPECT_EQ(service.waveInClose(handle), MMSYSERR_NOERROR);
}

// For Everything, frames 0 to 14 arrive, 250 are lost, frames 265 to 279 arrive; those 30 frames
// fill three buffers, and the 3 that reach the fourth before the vanish give partialFrames.
INSTANTIATE_TEST_SUITE_P(
    Plans, DeviceFaults,
    ::testing::Values(
        DeviceCase{"None", {}, {{0, 40}}, false, 0},
        DeviceCase{"ShortReads", {.shortReadFrames = 3}, {{0, 40}}, false, 0},
        // Every 15 frames delivered, the next 250 are lost.
        DeviceCase{"Overruns", {.overrunEveryMs = 15}, {{0, 15}, {265, 15}, {530, 10}}, false, 0},
        DeviceCase{"Vanishes", {.vanishAfterMs = 25}, {{0, 20}}, true, 5},
        DeviceCase{"Everything",
                   {.vanishAfterMs = 33, .overrunEveryMs = 15, .shortReadFrames = 4},
                   {{0, 15}, {265, 15}},
                   true,
                   3}),
    [](const ::testing::TestParamInfo<DeviceCase>& param) {
      return std::string(param.param.name);
    });

TEST(FaultyBackend, RefusesEveryNthOpenAsABusyDevice) {
  QueuedRecordingService service(
      InjectDeviceFaults(std::make_unique<FakeBackend>(), {.failOpenEvery = 2}), Filling::Manual);
  const WAVEFORMATEX format = StereoFormat(22050);
  std::vector<MMRESULT> results;
  // With failOpenEvery = 2 the second and fourth of four opens are refused as MMSYSERR_ALLOCATED;
  // each open that succeeds is closed before the next one.
  for (int i = 0; i < 4; ++i) {
    HWAVEIN handle = nullptr;
    results.push_back(service.waveInOpen(&handle, 0, &format, 0, 0, CALLBACK_NULL));
    if (results.back() == MMSYSERR_NOERROR) {
      EXPECT_EQ(service.waveInClose(handle), MMSYSERR_NOERROR);
    }
  }
  EXPECT_EQ(results, (std::vector<MMRESULT>{MMSYSERR_NOERROR, MMSYSERR_ALLOCATED, MMSYSERR_NOERROR,
                                            MMSYSERR_ALLOCATED}));
}

// ---- the capture engine over faulty devices ----

class EngineUnderFaults : public ::testing::Test {
 protected:
  // The numbers in these tests take a buffer as 2205 frames, 100 ms at this rate.
  EngineUnderFaults() {
    s_->SampleRate = 22050;
    s_->TimeBaseMs = 5.0f;
  }
  // A buffer counts as full only when its recorded bytes equal BufferBytes exactly, so one
  // returned short never does.
  bool Full(int k) const {
    return s_->WaveHeaders[k].dwBytesRecorded.load() == static_cast<uint32_t>(s_->BufferBytes);
  }
  std::unique_ptr<ScopeState> s_ = std::make_unique<ScopeState>();
};

TEST_F(EngineUnderFaults, InputThatVanishesLeavesTheLoopPollingAndStopsCleanly) {
  // A device thread as in the program; the input is gone after 3.5 buffers.
  QueuedRecordingService service(
      InjectDeviceFaults(std::make_unique<FakeBackend>(), {.vanishAfterMs = 350}),
      Filling::Threaded);
  CaptureEngine engine(*s_, service);
  // The second run shows the engine starts again after a vanished input, and the input vanishes
  // again at the same point.
  for (int run = 0; run < 2; ++run) {
    const uint64_t framesBefore = engine.FramesShown();
    ASSERT_EQ(engine.Start(), CaptureEngine::StartResult::Started);
    // Every pass comes back although nothing completes any more; the guard is only against a
    // hang, far above the 10 ms a pass waits.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (int pass = 0; pass < 50 && std::chrono::steady_clock::now() < deadline; ++pass) {
      engine.Pass();
    }
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    // At most three buffers can be shown, since only three fill completely before the input goes.
    EXPECT_GE(engine.FramesShown() - framesBefore, 1u) << "run " << run;
    EXPECT_LE(engine.FramesShown() - framesBefore, 3u) << "run " << run;
    for (int k = 0; k < BufferCount; ++k) {
      EXPECT_FALSE(Full(k)) << "buffer " << k << " of run " << run;
    }
    engine.Stop();
    EXPECT_FALSE(engine.DeviceOpen());
    // The buffer the input left half done comes back short: 350 ms less three buffers.
    EXPECT_EQ(s_->WaveHeaders[3].dwBytesRecorded.load(), (7717u - 3 * 2205u) * 4);
  }
}

TEST_F(EngineUnderFaults, BuffersReturnedShortAreNeverShownOrQueuedAgain) {
  QueuedRecordingService queued(std::make_unique<FakeBackend>(), Filling::Manual);
  ShortBufferService service(queued, 3);  // the 3rd, 6th, 9th ... buffer handed over
  CaptureEngine engine(*s_, service);
  std::vector<int32_t> shown;
  engine.SetFrameHandler([&] { shown.push_back(s_->ReadyBuffer); });

  ASSERT_EQ(engine.Start(), CaptureEngine::StartResult::Started);
  // Half of the buffer rounded down to whole 4-byte frames: BufferBytes / 8 is half the frame
  // count, and times 4 gives bytes again.
  const uint32_t half = static_cast<uint32_t>(s_->BufferBytes) / 8 * 4;  // in whole frames
  // At Start the 3rd, 6th and 9th handovers are buffers 2, 5 and 8, returned at once with half
  // their bytes.
  for (int k : {2, 5, 8}) {
    EXPECT_EQ(s_->WaveHeaders[k].dwBytesRecorded.load(), half);
  }
  EXPECT_EQ(queued.CompleteBuffers(s_->WaveInHandle, 10), 7u) << "three never reached the device";
  engine.Pass();
  // A pass shows only buffer 9, the newest full one; the six other full buffers count as dropped,
  // the three short ones do not.
  EXPECT_EQ(shown, std::vector<int32_t>{9});
  EXPECT_EQ(engine.DroppedBuffers(), 6u) << "only full buffers count as dropped";
  // Handed back: 0 1 3 4 6 7 9, the 12th and 15th handovers (buffers 1 and 6) come back short.
  EXPECT_EQ(queued.CompleteBuffers(s_->WaveInHandle, 10), 5u);
  // Buffers returned short are not queued again, so 2, 5 and 8 stay short, and 1 and 6 have just
  // joined them.
  for (int k : {1, 2, 5, 6, 8}) {
    EXPECT_FALSE(Full(k)) << "buffer " << k;
  }
  engine.Pass();
  EXPECT_EQ(shown, (std::vector<int32_t>{9, 9}));

  engine.Stop();
  EXPECT_FALSE(engine.DeviceOpen()) << "the short buffers do not hold the close up";
  ASSERT_EQ(engine.Start(), CaptureEngine::StartResult::Started);
  EXPECT_EQ(queued.CompleteBuffers(s_->WaveInHandle, 10), 7u) << "a new run queues all ten anew";
  engine.Stop();
}

}  // namespace
}  // namespace vscope
