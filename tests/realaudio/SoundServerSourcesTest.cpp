// The sound server's own sources, through libpulse, against the test server: what the list
// shows, what each device records, and what happens when the server goes away or stops
// answering. The same tests run against PulseAudio and against PipeWire's pulse server.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/AudioSelection.h"
#include "capture/backends/pulse/PulseBackend.h"
#include "capture/backends/pulse/PulseSource.h"
#include "capture/engine/DeviceSelection.h"
#include "capture/recording/QueuedRecordingService.h"
#include "realaudio/SoundServer.h"
#include "realaudio/SourceReading.h"
#include "realaudio/ToneCapture.h"

namespace vscope {
namespace {

using Clock = std::chrono::steady_clock;
using testing::ReadFrames;
using testing::RealAudioTest;
using testing::Shape;
using testing::Stereo16;

using testing::kListed;

std::vector<std::string> ListedNames(RecordingService& service) {
  ScopeState s;
  return FillDeviceList(s, service).names;
}

class ServerSources : public RealAudioTest {};

TEST_F(ServerSources, ListEverySourceByItsDescriptionInBothModes) {
  for (const char* mode : {"pulse", "auto", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(mode ? mode : "unset");
    std::string error;
    const auto service = CreateRecordingService(mode, error);
    ASSERT_NE(service, nullptr) << error;
    auto s = std::make_unique<ScopeState>();
    const StartDevice start = SelectStartDevice(*s, *service);
    EXPECT_FALSE(start.message);
    EXPECT_EQ(start.caption, "Vantor Scope - " + kListed[0]);
    EXPECT_EQ(s->SampleRate, 44100u);
    EXPECT_EQ(FillDeviceList(*s, *service).names, kListed);
    for (int d = 0; d < 3; ++d) {
      EXPECT_EQ(s->WaveInCaps[d].dwFormats, WAVE_FORMAT_2S16 | WAVE_FORMAT_4S16) << d;
    }
  }
}

TEST_F(ServerSources, TheDefaultSourceLeadsWhicheverItIs) {
  ASSERT_TRUE(testing::RunProgram({"pactl", "set-default-source", "vscope_tone_b.monitor"}));
  QueuedRecordingService queued(CreatePulseBackend());
  const std::vector<std::string> names = ListedNames(queued);
  ASSERT_TRUE(testing::RunProgram({"pactl", "set-default-source", "vscope_tone.monitor"}));
  EXPECT_EQ(names, (std::vector<std::string>{kListed[2], kListed[1], kListed[0]}));
}

struct MonitorCase {
  int device;
  const testing::TonePair* tone;
  uint32_t rate;
};
void PrintTo(const MonitorCase& c, std::ostream* out) {
  *out << "device " << c.device << " at " << c.rate << " Hz";
}

class ServerMonitorRecording : public RealAudioTest,
                               public ::testing::WithParamInterface<MonitorCase> {};

// Each monitor carries its own sink's tones, each tone on its own channel, at ten frames a
// second.
TEST_P(ServerMonitorRecording, RecordsItsOwnSinksTones) {
  const MonitorCase& c = GetParam();
  std::string error;
  const auto service = CreateRecordingService("pulse", error);
  ASSERT_NE(service, nullptr) << error;
  auto s = std::make_unique<ScopeState>();
  SelectStartDevice(*s, *service);
  ASSERT_EQ(FillDeviceList(*s, *service).names.size(), kListed.size());
  const DeviceChange change = ChangeDevice(*s, *service, c.device, 3);
  ASSERT_FALSE(change.message);
  s->SampleRate = c.rate;

  const testing::EngineRun run = testing::RunEngine(*s, *service, std::chrono::seconds(3));
  ASSERT_TRUE(run.started);
  testing::ExpectAboutTenFramesASecond(run);
  std::string bad;
  EXPECT_LE(testing::FramesMissingTone(run.frames, *c.tone, c.rate, s->FftSize, bad), 2u)
      << "frames that missed the tone:" << bad;
}

INSTANTIATE_TEST_SUITE_P(Monitors, ServerMonitorRecording,
                         ::testing::Values(MonitorCase{0, &testing::kToneA, 44100},
                                           MonitorCase{2, &testing::kToneB, 22050},
                                           MonitorCase{2, &testing::kToneB, 44100}),
                         [](const ::testing::TestParamInfo<MonitorCase>& param) {
                           return "Device" + std::to_string(param.param.device) + "At" +
                                  std::to_string(param.param.rate);
                         });

// A reader held up for longer than the stream's queue (a modal dialog, a loaded machine)
// loses audio but not the input.
TEST_F(ServerSources, ALateReaderKeepsRecording) {
  std::unique_ptr<FrameSource> source;
  ASSERT_EQ(OpenPulseSource("vscope_tone.monitor", Stereo16(44100), source), MMSYSERR_NOERROR);
  std::vector<int16_t> samples;
  ASSERT_TRUE(ReadFrames(*source, 4410, samples));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_TRUE(ReadFrames(*source, 44100, samples));
  EXPECT_NEAR(Shape(samples, 0, 44100).crossingHz, testing::kLeftHz, 0.02 * testing::kLeftHz);
  EXPECT_NEAR(Shape(samples, 1, 44100).crossingHz, testing::kRightHz, 0.02 * testing::kRightHz);
}

TEST_F(ServerSources, RefusesWhatItCannotOpen) {
  testing::ExpectFormatAndNumberRefusals(*CreatePulseBackend());
  std::unique_ptr<FrameSource> source;
  EXPECT_EQ(OpenPulseSource("vscope_no_such_source", Stereo16(44100), source),
            MMSYSERR_BADDEVICEID);
  EXPECT_EQ(source, nullptr);
}

// A server that goes away mid-run ends the input: reads report the failure soon, none of them
// blocks for long on the way, and a new open fails at once instead of waiting.
TEST_F(ServerSources, AnInputWhoseServerGoesAwayReportsFailure) {
  testing::PrivateSoundServer server;
  ASSERT_TRUE(server.running());
  const testing::UseServerAddress use(server.address());
  const auto backend = CreatePulseBackend();
  ASSERT_EQ(backend->ListDevices().size(), kListed.size());
  std::unique_ptr<FrameSource> source;
  ASSERT_EQ(backend->OpenSource(0, Stereo16(44100), source), MMSYSERR_NOERROR);
  std::vector<int16_t> samples;
  ASSERT_TRUE(ReadFrames(*source, 4410, samples));

  server.Stop();
  const testing::FailureWatch watch = testing::ReadUntilFailure(*source);
  EXPECT_TRUE(watch.failed);
  EXPECT_LT(watch.longestRead, std::chrono::milliseconds(500));
  std::vector<int16_t> buffer(size_t{2} * 4410);
  EXPECT_TRUE(source->Read(buffer.data(), 4410).failed) << "a failed input stays failed";
  std::unique_ptr<FrameSource> again;
  EXPECT_EQ(backend->OpenSource(0, Stereo16(44100), again), MMSYSERR_NODRIVER);
  EXPECT_TRUE(backend->ListDevices().empty());
}

// A server that takes the connection and then never answers is given up on within the
// answer time, for the list and for an open alike; an input already open keeps returning from
// its reads, each within the time its frames take plus 50 ms, returns at once when
// interrupted, and closes at once.
TEST_F(ServerSources, AServerThatDoesNotAnswerIsGivenUpOnSoon) {
  testing::PrivateSoundServer server;
  ASSERT_TRUE(server.running());
  const testing::UseServerAddress use(server.address());
  const auto backend = CreatePulseBackend();
  ASSERT_EQ(backend->ListDevices().size(), kListed.size());
  std::unique_ptr<FrameSource> open;
  ASSERT_EQ(backend->OpenSource(0, Stereo16(44100), open), MMSYSERR_NOERROR);
  std::vector<int16_t> samples;
  ASSERT_TRUE(ReadFrames(*open, 4410, samples));
  ASSERT_TRUE(server.Freeze());

  auto start = Clock::now();
  for (int i = 0; i < 10; ++i) {
    open->Read(samples.data(), 4410);
  }
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(10 * 150 + 1000));
  // A second asked for waits for 200 ms of it (half the backlog) and 50 ms more, unless the
  // reader is wanted back first.
  std::vector<int16_t> second(size_t{2} * 44100);
  start = Clock::now();
  open->Read(second.data(), 44100);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(240));
  open->Interrupt();
  start = Clock::now();
  open->Read(second.data(), 44100);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(150));
  start = Clock::now();
  open.reset();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));

  start = Clock::now();
  EXPECT_EQ(ProbePulseBackend().server, PulseServer::Silent);
  EXPECT_TRUE(backend->ListDevices().empty());
  std::unique_ptr<FrameSource> source;
  EXPECT_EQ(backend->OpenSource(0, Stereo16(44100), source), MMSYSERR_BADDEVICEID);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2 * 2000));
  start = Clock::now();
  EXPECT_EQ(OpenPulseSource("vscope_tone.monitor", Stereo16(44100), source), MMSYSERR_NODRIVER);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000));

  // The default input choice neither waits on it nor falls back to ALSA, whose default device
  // (the server's, through its plugin) would wait on it for good.
  start = Clock::now();
  std::string error;
  const auto service = CreateRecordingService("auto", error);
  ASSERT_NE(service, nullptr) << error;
  EXPECT_EQ(service->waveInGetNumDevs(), 0u);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000)) << "asked more than once";
  EXPECT_TRUE(server.Thaw());
}

TEST_F(ServerSources, WithoutAServerTheDefaultChoiceIsAlsa) {
  const testing::UseServerAddress use("unix:/nonexistent/vscope/native");
  // ALSA's default input, for this test's process alone, is one that needs no server.
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("vscope-alsa-home-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  std::ofstream(home / ".asoundrc") << "pcm.!default { type null }\n";
  setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(ProbePulseBackend().server, PulseServer::Absent);
  std::string error;
  const auto service = CreateRecordingService("auto", error);
  ASSERT_NE(service, nullptr) << error;
  ScopeState s;
  const std::vector<std::string> names = FillDeviceList(s, *service).names;
  std::filesystem::remove_all(home);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], "default");
}

}  // namespace
}  // namespace vscope
