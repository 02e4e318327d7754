// The windows over the sound server's sources: the Settings list names them, a monitor chosen
// while stopped is what START records, a server killed during a capture leaves a program that
// still answers STOP, START and close, and one restarted during a capture is recorded again at
// the next START.

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <future>
#include <optional>

#include "AppFixture.h"
#include "capture/backends/pulse/PulseBackend.h"
#include "realaudio/SoundServer.h"
#include "realaudio/ToneCapture.h"

namespace vscope::testing {
namespace {

using Clock = std::chrono::steady_clock;

class SoundServerWindows : public AppFixture {
 protected:
  void SetUp() override {
    if (!SoundServerProblem().empty()) {
      GTEST_SKIP() << "no test sound server: " << SoundServerProblem();
    }
  }
  void Open() {
    Create(CreatePulseBackend(), QueuedRecordingService::Filling::Threaded);
    main->show();
  }
};

TEST_F(SoundServerWindows, ListShowsTheSourcesAndRecordsTheMonitorChosenWhileStopped) {
  Open();
  main->MenuSettings->trigger();
  ASSERT_EQ(settings->CmbBoxInDev->count(), static_cast<int>(kListed.size()));
  for (int i = 0; i < settings->CmbBoxInDev->count(); ++i) {
    EXPECT_EQ(settings->CmbBoxInDev->itemText(i).toStdString(), kListed[i]);
  }
  EXPECT_EQ(main->windowTitle().toStdString(), "Vantor Scope - " + kListed[0]);

  // The second monitor, two entries down, as the user picks it with the arrow keys.
  QTest::keyClick(settings->CmbBoxInDev, Qt::Key_Down);
  QTest::keyClick(settings->CmbBoxInDev, Qt::Key_Down);
  ASSERT_EQ(state->DeviceIndex, 2);
  EXPECT_EQ(main->windowTitle().toStdString(), "Kelvane - " + kListed[2]);

  std::vector<FrameLook> frames;
  uint64_t seen = 0;
  Capture([&](uint64_t shown) {
    if (shown > seen && state->Recording) {
      seen = shown;
      frames.push_back(AnalyseFrame(*state));
      if (frames.size() >= 12) {
        main->BitBtnStart->click();
      }
    }
  });
  EXPECT_TRUE(messages.shown.empty());
  ASSERT_GE(frames.size(), 12u);
  frames.erase(frames.begin(), frames.begin() + 2);  // the stream settles
  std::string bad;
  EXPECT_LE(FramesMissingTone(frames, kToneB, state->SampleRate, state->FftSize, bad), 1u)
      << "frames that missed the second sink's tones:" << bad;
}

TEST_F(SoundServerWindows, AServerKilledDuringACaptureLeavesTheProgramAnswering) {
  PrivateSoundServer server;
  ASSERT_TRUE(server.running());
  const UseServerAddress use(server.address());
  Open();

  // Three frames, then the server goes; the run goes on without frames until STOP.
  uint64_t atKill = 0;
  std::optional<Clock::time_point> stopAt;
  Capture([&](uint64_t shown) {
    if (!stopAt && shown >= 3) {
      server.Stop();
      atKill = shown;
      stopAt = Clock::now() + std::chrono::seconds(2);
    } else if (stopAt && Clock::now() >= *stopAt && state->Recording) {
      main->BitBtnStart->click();
    }
  });
  ASSERT_TRUE(stopAt) << "no frames from the private server";
  EXPECT_LE(main->Engine().FramesShown(), atKill + 1) << "frames after the server had gone";
  EXPECT_FALSE(state->Recording);
  EXPECT_FALSE(main->Engine().DeviceOpen());
  EXPECT_EQ(main->BitBtnStart->text(), QStringLiteral("START"));
  EXPECT_TRUE(messages.shown.empty());

  // Nothing can record now: START says so and waits for STOP, which works as ever.
  Capture([](uint64_t) {});
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, QStringLiteral("Failed to execute"));
  EXPECT_EQ(main->BitBtnStart->text(), QStringLiteral("STOP"));
  main->BitBtnStart->click();
  EXPECT_EQ(main->BitBtnStart->text(), QStringLiteral("START"));
  EXPECT_FALSE(state->Recording);

  EXPECT_TRUE(main->close());
  EXPECT_FALSE(main->isVisible());
  EXPECT_TRUE(QFile::exists(IniPath())) << "the close stored the scales";
}

TEST_F(SoundServerWindows, AServerRestartedDuringACaptureIsRecordedAgainAtTheNextStart) {
  PrivateSoundServer server({.tones = true});
  ASSERT_TRUE(server.running());
  const UseServerAddress use(server.address());
  Open();

  // Three frames, then the server restarts (away from the window's thread, which must go on
  // answering meanwhile); a second after it is back, STOP.
  std::future<bool> restarted;
  std::optional<Clock::time_point> stopAt;
  uint64_t atRestart = 0;
  Capture([&](uint64_t shown) {
    if (!restarted.valid() && shown >= 3) {
      atRestart = shown;
      restarted = std::async(std::launch::async, [&server] { return server.Restart(); });
    } else if (restarted.valid() && !stopAt &&
               restarted.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      stopAt = Clock::now() + std::chrono::seconds(1);
    } else if (stopAt && Clock::now() >= *stopAt && state->Recording) {
      main->BitBtnStart->click();
    }
  });
  ASSERT_TRUE(restarted.valid()) << "no frames from the private server";
  ASSERT_TRUE(restarted.get()) << "the server did not start again";
  EXPECT_FALSE(state->Recording);
  EXPECT_EQ(main->BitBtnStart->text(), QStringLiteral("START"));
  EXPECT_TRUE(messages.shown.empty());

  // The next START opens the server that runs now, and its tones come through.
  const uint64_t before = main->Engine().FramesShown();
  std::vector<FrameLook> frames;
  Capture([&](uint64_t shown) {
    if (shown > before + frames.size() && state->Recording) {
      frames.push_back(AnalyseFrame(*state));
      if (frames.size() >= 8) {
        main->BitBtnStart->click();
      }
    }
  });
  EXPECT_TRUE(messages.shown.empty());
  ASSERT_GE(frames.size(), 8u) << "after " << atRestart << " frames before the restart";
  frames.erase(frames.begin(), frames.begin() + 2);  // the stream settles
  std::string bad;
  EXPECT_LE(FramesMissingTone(frames, kToneA, state->SampleRate, state->FftSize, bad), 1u)
      << "frames that missed the default source's tones:" << bad;
  EXPECT_FALSE(state->Recording);
  EXPECT_TRUE(main->close());
  EXPECT_FALSE(main->isVisible());
}

}  // namespace
}  // namespace vscope::testing
