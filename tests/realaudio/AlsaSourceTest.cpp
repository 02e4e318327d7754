// The ALSA backend against a real sound server: what it lists, what it refuses, and what it
// records from the server's tone.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "capture/backends/alsa/AlsaBackend.h"
#include "capture/backends/alsa/AlsaSource.h"
#include "capture/recording/QueuedRecordingService.h"
#include "realaudio/SoundServer.h"
#include "realaudio/SourceReading.h"
#include "realaudio/Tone.h"

namespace vscope {
namespace {

using Clock = std::chrono::steady_clock;
using testing::ReadFrames;
using testing::RealAudioTest;
using testing::Shape;
using testing::Stereo16;

bool IsRecognisedInput(const std::string& name) {
  return name == "default" || name == "pulse" || name == "pipewire" || name.starts_with("hw:") ||
         name.starts_with("plughw:");
}

class AlsaRealDevices : public RealAudioTest {};

TEST_F(AlsaRealDevices, ListsTheDefaultInputFirstThenTheSoundServerAndNoOtherPlugins) {
  const auto devices = CreateAlsaBackend()->ListDevices();
  ASSERT_FALSE(devices.empty());
  EXPECT_LE(devices.size(), 11u);
  EXPECT_EQ(DeviceName(devices[0]), "default");
  EXPECT_EQ(devices[0].dwFormats, WAVE_FORMAT_2S16 | WAVE_FORMAT_4S16);
  bool havePulse = false;
  for (const WAVEINCAPSA& caps : devices) {
    const std::string name(DeviceName(caps));
    EXPECT_TRUE(IsRecognisedInput(name)) << name;
    if (name == "pulse") {
      havePulse = true;
      EXPECT_EQ(caps.dwFormats, WAVE_FORMAT_2S16 | WAVE_FORMAT_4S16);
    }
  }
  EXPECT_TRUE(havePulse);
}

TEST_F(AlsaRealDevices, RefusesWhatItCannotOpenWithoutHanging) {
  testing::ExpectFormatAndNumberRefusals(*CreateAlsaBackend());
  std::unique_ptr<FrameSource> source;
  EXPECT_EQ(OpenAlsaSource("vscope_no_such_device", Stereo16(44100), source), MMSYSERR_NODRIVER);
  EXPECT_EQ(OpenAlsaSource("hw:97,0", Stereo16(44100), source), MMSYSERR_NODRIVER);
  EXPECT_EQ(source, nullptr);
}

struct Recording {
  std::string pcm;
  uint32_t rate;
};
void PrintTo(const Recording& recording, std::ostream* out) {
  *out << recording.pcm << " at " << recording.rate << " Hz";
}

class AlsaRealRecording : public RealAudioTest, public ::testing::WithParamInterface<Recording> {};

// The left channel carries 1 kHz at 12000, the right 3 kHz at 8000: both must arrive on
// their own channel, at their level and frequency, whatever the rate.
TEST_P(AlsaRealRecording, CarriesTheToneOnEachChannel) {
  const Recording& recording = GetParam();
  std::unique_ptr<FrameSource> source;
  ASSERT_EQ(OpenAlsaSource(recording.pcm, Stereo16(recording.rate), source), MMSYSERR_NOERROR);
  std::vector<int16_t> samples;
  // Half a second to settle, then one second to look at.
  ASSERT_TRUE(ReadFrames(*source, recording.rate / 2, samples));
  ASSERT_TRUE(ReadFrames(*source, recording.rate, samples));
  const testing::ChannelShape left = Shape(samples, 0, recording.rate);
  const testing::ChannelShape right = Shape(samples, 1, recording.rate);
  EXPECT_NEAR(left.peak, testing::kLeftAmplitude, 0.05 * testing::kLeftAmplitude);
  EXPECT_NEAR(right.peak, testing::kRightAmplitude, 0.05 * testing::kRightAmplitude);
  EXPECT_NEAR(left.crossingHz, testing::kLeftHz, 0.01 * testing::kLeftHz);
  EXPECT_NEAR(right.crossingHz, testing::kRightHz, 0.01 * testing::kRightHz);
}

INSTANTIATE_TEST_SUITE_P(Devices, AlsaRealRecording,
                         ::testing::Values(Recording{"default", 44100}, Recording{"pulse", 22050}),
                         [](const ::testing::TestParamInfo<Recording>& param) {
                           return param.param.pcm + std::to_string(param.param.rate);
                         });

// A read hands over what has arrived instead of waiting for the whole request, so a reader
// that asks for a whole second gets the first period's worth long before the second is up.
TEST_F(AlsaRealDevices, ReadReturnsWhatHasArrivedInsteadOfWaitingForAll) {
  std::unique_ptr<FrameSource> source;
  ASSERT_EQ(OpenAlsaSource("default", Stereo16(44100), source), MMSYSERR_NOERROR);
  std::vector<int16_t> samples(size_t{2} * 44100);
  size_t frames = 0;
  const auto start = Clock::now();
  while (frames == 0 && Clock::now() - start < std::chrono::seconds(5)) {
    const auto result = source->Read(samples.data(), 44100);
    ASSERT_FALSE(result.failed);
    frames = result.frames;
  }
  EXPECT_GT(frames, 0u);
  EXPECT_LT(frames, 44100u / 2);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
}

// A reader held up for longer than the device's ring (a modal dialog, a loaded machine)
// loses audio but not the input.
TEST_F(AlsaRealDevices, ALateReaderKeepsRecording) {
  std::unique_ptr<FrameSource> source;
  ASSERT_EQ(OpenAlsaSource("default", Stereo16(44100), source), MMSYSERR_NOERROR);
  std::vector<int16_t> samples;
  ASSERT_TRUE(ReadFrames(*source, 4410, samples));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_TRUE(ReadFrames(*source, 44100, samples));
  EXPECT_NEAR(Shape(samples, 0, 44100).crossingHz, testing::kLeftHz, 0.02 * testing::kLeftHz);
}

// A server that goes away mid-run ends the input: reads report the failure within a few
// seconds, and none of them blocks for long on the way.
TEST_F(AlsaRealDevices, AnInputWhoseServerGoesAwayReportsFailure) {
  testing::PrivateSoundServer server;
  ASSERT_TRUE(server.running());
  const std::string ours = std::getenv("PULSE_SERVER");
  setenv("PULSE_SERVER", server.address().c_str(), 1);
  std::unique_ptr<FrameSource> source;
  const MMRESULT opened = OpenAlsaSource("pulse", Stereo16(44100), source);
  setenv("PULSE_SERVER", ours.c_str(), 1);
  ASSERT_EQ(opened, MMSYSERR_NOERROR);
  std::vector<int16_t> samples;
  ASSERT_TRUE(ReadFrames(*source, 4410, samples));

  server.Stop();
  const testing::FailureWatch watch = testing::ReadUntilFailure(*source);
  EXPECT_TRUE(watch.failed);
  EXPECT_LT(watch.longestRead, std::chrono::milliseconds(500));
  std::vector<int16_t> buffer(size_t{2} * 4410);
  EXPECT_TRUE(source->Read(buffer.data(), 4410).failed) << "a failed input stays failed";
}

// A device is read again whenever it is selected: once its server is gone, the PCM that
// recorded at the listing reads with neither rate, under the same number and name.
TEST_F(AlsaRealDevices, CapabilitiesAreReadAgainAfterTheListing) {
  testing::PrivateSoundServer server;
  ASSERT_TRUE(server.running());
  const std::string ours = std::getenv("PULSE_SERVER");
  setenv("PULSE_SERVER", server.address().c_str(), 1);
  QueuedRecordingService service(CreateAlsaBackend());
  const uint32_t count = service.waveInGetNumDevs();
  uint32_t pulse = count;
  for (uint32_t d = 0; d < count; ++d) {
    WAVEINCAPSA caps{};
    ASSERT_EQ(service.waveInGetDevCapsA(d, &caps, sizeof caps), MMSYSERR_NOERROR);
    if (DeviceName(caps) == "pulse") {
      pulse = d;
      EXPECT_EQ(caps.dwFormats, WAVE_FORMAT_2S16 | WAVE_FORMAT_4S16);
    }
  }
  ASSERT_LT(pulse, count);

  server.Stop();
  WAVEINCAPSA caps{};
  const MMRESULT read = service.waveInGetDevCapsA(pulse, &caps, sizeof caps);
  setenv("PULSE_SERVER", ours.c_str(), 1);
  EXPECT_EQ(read, MMSYSERR_NOERROR);
  EXPECT_EQ(DeviceName(caps), "pulse");
  EXPECT_EQ(caps.dwFormats, 0u);
}

}  // namespace
}  // namespace vscope
