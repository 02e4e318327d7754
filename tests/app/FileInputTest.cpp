// A recording chosen as the program's input (VANTOR_SCOPE_AUDIO=file:PATH) plays live in the
// main window like a sound card: a 48 kHz FLAC comes in as 44100 Hz stereo, in real time.

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "AppFixture.h"
#include "capture/AudioSelection.h"
#include "capture/engine/CaptureEngine.h"
#include "support/TestSoundFile.h"

namespace vscope::testing {
namespace {

class FileInput : public AppFixture {};

size_t Peak(const std::array<float, SpectrumLength>& magnitudes, int32_t bins) {
  return static_cast<size_t>(
      std::max_element(magnitudes.begin() + 1, magnitudes.begin() + bins + 1) - magnitudes.begin());
}

TEST_F(FileInput, PlaysA48kHzFlacAsLiveInput) {
  const std::string path = Folder().toStdString() + "/take.flac";
  // 100 and 200 spectrum bins of 44100 / 4096 Hz, on channels 1 and 2.
  const double bin = 44100.0 / 4096;
  ASSERT_TRUE(WriteToneFile(path, ToneFile{.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
                                           .rate = 48000,
                                           .frequency = {100 * bin, 200 * bin},
                                           .amplitude = {0.5, 0.25},
                                           .seconds = 2}));
  std::string error;
  std::unique_ptr<AudioBackend> backend = CreateAudioBackend("file:" + path, error);
  ASSERT_NE(backend, nullptr) << error;
  Create(std::move(backend), QueuedRecordingService::Filling::Threaded);
  main->show();
  EXPECT_EQ(main->windowTitle(), QStringLiteral("Vantor Scope - take.flac"));
  EXPECT_EQ(state->SampleRate, 44100);

  // Live, so frames come at the file's own pace: ten a second.
  QElapsedTimer clock;
  clock.start();
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (state->Recording && (main->Engine().FramesShown() >= 8 || clock.elapsed() > 20000)) {
      main->BitBtnStart->click();
    }
  });
  watch.start();
  main->BitBtnStart->click();  // returns when the run has stopped
  watch.stop();
  const qint64 elapsed = clock.elapsed();

  EXPECT_TRUE(messages.shown.empty());
  ASSERT_GE(main->Engine().FramesShown(), 8u);
  EXPECT_GE(elapsed, 500) << "eight frames of a file played live take most of a second";
  EXPECT_EQ(Peak(state->Mag1, state->FftBins), 100u);
  EXPECT_EQ(Peak(state->Mag2, state->FftBins), 200u);
}

// Frames shown in a live run stopped after `frames` frames or `limit` ms, whichever is first.
uint64_t PlayLive(TFormMain& main, const ScopeState& state, uint64_t frames, qint64 limit) {
  QElapsedTimer clock;
  clock.start();
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (state.Recording && (main.Engine().FramesShown() >= frames || clock.elapsed() > limit)) {
      main.BitBtnStart->click();
    }
  });
  watch.start();
  main.BitBtnStart->click();  // returns when the run has stopped
  return main.Engine().FramesShown();
}

struct LoopCase {
  const char* name;
  std::function<bool(const std::string& path)> make;
};
void PrintTo(const LoopCase& c, std::ostream* os) {
  *os << c.name;
}

class FileLoop : public AppFixture, public ::testing::WithParamInterface<LoopCase> {};

// A FLAC cut short plays from its start again after its last real frame, and a click shorter
// than one buffer plays as that buffer again and again: frames keep coming well past the end
// of either, and nothing is reported.
TEST_P(FileLoop, KeepsPlayingPastTheRealEnd) {
  const std::string path = Folder().toStdString() + "/" + GetParam().name;
  ASSERT_TRUE(GetParam().make(path));
  std::string error;
  std::unique_ptr<AudioBackend> backend = CreateAudioBackend("file:" + path, error);
  ASSERT_NE(backend, nullptr) << error;
  Create(std::move(backend), QueuedRecordingService::Filling::Threaded);
  main->show();
  EXPECT_GE(PlayLive(*main, *state, 12, 5000), 12u);
  EXPECT_TRUE(messages.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, FileLoop,
                         ::testing::Values(LoopCase{"cut.flac",
                                                    [](const std::string& path) {
                                                      const bool written = WriteToneFile(
                                                          path, ToneFile{.format = SF_FORMAT_FLAC |
                                                                                   SF_FORMAT_PCM_16,
                                                                         .rate = 44100,
                                                                         .frequency = {1000, 440},
                                                                         .amplitude = {0.5, 0.3},
                                                                         .seconds = 1});
                                                      CutFile(path, 0.5);
                                                      return written;
                                                    }},
                                           LoopCase{"click.wav",
                                                    [](const std::string& path) {
                                                      return WriteToneFile(
                                                          path, ToneFile{.frequency = {1000, 440},
                                                                         .amplitude = {0.5, 0.3},
                                                                         .seconds = 0.067});
                                                    }}),
                         [](const auto& param) {
                           std::string name = param.param.name;
                           name[name.find('.')] = '_';
                           return name;
                         });

}  // namespace
}  // namespace vscope::testing
