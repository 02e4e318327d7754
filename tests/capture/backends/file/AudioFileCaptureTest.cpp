// The WAV-file device as the program and the renderer use it: chosen by the variable, paced
// when live, and stepped exactly one buffer at a time beneath the pacing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/AudioSelection.h"
#include "capture/engine/CaptureEngine.h"
#include "capture/recording/QueuedRecordingService.h"
#include "support/TestWav.h"

namespace vscope {
namespace {

using testing::NumberedFrames;
using testing::StereoWav;
using testing::TempDir;
using testing::WriteFile;

class AudioFileCapture : public ::testing::Test {
 protected:
  // Three and a half buffers at 22050 Hz, each frame numbered.
  static constexpr size_t kBuffer = 2205;
  static constexpr size_t kFrames = 7717;

  AudioFileCapture() { WriteFile(path_, StereoWav(22050, NumberedFrames(kFrames))); }

  std::unique_ptr<AudioBackend> Backend() {
    std::string error;
    auto backend = CreateAudioBackend("file:" + path_, error);
    EXPECT_NE(backend, nullptr) << error;
    return backend;
  }

  TempDir dir_;
  std::string path_ = (dir_.path() / "steps.wav").string();
};

TEST_F(AudioFileCapture, LiveReadsArePacedInRealTime) {
  const auto backend = Backend();
  ASSERT_NE(backend, nullptr);
  const auto devices = backend->ListDevices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(DeviceName(devices[0]), "steps.wav");
  std::unique_ptr<FrameSource> source;
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
  ASSERT_EQ(backend->OpenSource(0, format, source), MMSYSERR_NOERROR);
  std::vector<int16_t> samples(2 * kFrames);
  // A read may wait at most about 50 ms, so it cannot hand over a whole 100 ms buffer.
  EXPECT_LT(source->Read(samples.data(), kBuffer).frames, kBuffer);
}

// The renderer's view: step k completes exactly one buffer, which holds frames
// [k*n, (k+1)*n) of the file, continuing from frame 0 once the file is through.
TEST_F(AudioFileCapture, SteppedRunShowsBufferKOfTheFileAtStepK) {
  QueuedRecordingService service(Backend(), QueuedRecordingService::Filling::Manual);
  auto s = std::make_unique<ScopeState>();
  s->SampleRate = 22050;
  s->TimeBaseMs = 5.0f;
  CaptureEngine engine(*s, service);
  ASSERT_EQ(engine.Start(), CaptureEngine::StartResult::Started);
  const std::vector<int16_t> file = NumberedFrames(kFrames);
  for (size_t step = 0; step < 13; ++step) {
    ASSERT_EQ(service.CompleteBuffers(s->WaveInHandle, 1), 1u);
    engine.Pass();
    ASSERT_EQ(s->ReadyBuffer, static_cast<int32_t>(step % BufferCount));
    const int16_t* buffer = s->CaptureMemory.data() + ptrdiff_t{s->ReadyBuffer} * s->BufferBytes;
    for (size_t i = 0; i < kBuffer; ++i) {
      const size_t frame = (step * kBuffer + i) % kFrames;
      ASSERT_EQ(buffer[2 * i], file[2 * frame]) << "step " << step << " frame " << i;
      ASSERT_EQ(buffer[2 * i + 1], file[2 * frame + 1]) << "step " << step << " frame " << i;
    }
  }
  engine.Stop();
}

}  // namespace
}  // namespace vscope
