// The slider positions in the INI file beside the program: applied when the main window is
// first shown, written when it closes, and a close refused while they cannot be written.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <array>
#include <memory>

#include "AppFixture.h"
#include "app/TrackBar.h"
#include "capture/backends/sim/SimBackend.h"

namespace vscope::testing {
namespace {

class StoredScales : public AppFixture {
 protected:
  void SetUp() override {
    Create(CreateSimBackend());
    for (size_t i = 0; i < 4; ++i) {
      spies_[i] = std::make_unique<QSignalSpy>(Bars()[i], &TrackBar::Change);
    }
  }

  std::array<TrackBar*, 4> Bars() const {
    return {main->TBarAX, main->TBarAY, main->TBarFX, main->TBarFY};
  }
  std::array<int, 4> Positions() const {
    std::array<int, 4> positions{};
    for (size_t i = 0; i < 4; ++i) {
      positions[i] = Bars()[i]->Position();
    }
    return positions;
  }
  // How often each slider's change handler ran.
  std::array<int, 4> Fired() const {
    std::array<int, 4> fired{};
    for (size_t i = 0; i < 4; ++i) {
      fired[i] = static_cast<int>(spies_[i]->count());
    }
    return fired;
  }

 private:
  std::array<std::unique_ptr<QSignalSpy>, 4> spies_;
};

using Four = std::array<int, 4>;

TEST_F(StoredScales, FirstRunMovesNothingAndCloseWritesAllFourKeys) {
  main->show();
  EXPECT_EQ(Fired(), (Four{0, 0, 0, 0}));
  EXPECT_TRUE(main->close());
  EXPECT_EQ(IniBytes(), QByteArray("[Scales]\r\nAX=1\r\nAY=1\r\nFX=1\r\nFY=1\r\n"));
}

TEST_F(StoredScales, OneStoredKeyMovesOnlyItsSliderAtTheFirstShow) {
  WriteIni("[Scales]\r\nAX=4\r\n");
  main->show();
  EXPECT_EQ(Positions(), (Four{4, 1, 1, 1}));
  EXPECT_EQ(Fired(), (Four{1, 0, 0, 0}));
  EXPECT_EQ(state->TimeBaseMs, 1.0f);
  // 1 ms per division at 44100 Hz: 441 samples, every one drawn.
  EXPECT_EQ(main->LabTimePoints->text(), QStringLiteral("Displayed Samples - 441"));

  // Only the first show reads the file.
  WriteIni("[Scales]\r\nAX=2\r\n");
  main->hide();
  main->show();
  EXPECT_EQ(Positions(), (Four{4, 1, 1, 1}));

  EXPECT_TRUE(main->close());
  EXPECT_EQ(IniBytes(), QByteArray("[Scales]\r\nAX=4\r\nAY=1\r\nFX=1\r\nFY=1\r\n"));
}

TEST_F(StoredScales, OutOfRangePositionsAreClampedAndWrittenBackClamped) {
  WriteIni("[Scales]\r\nAX=0\r\nAY=12\r\nFX=7\r\nFY=0x3\r\n");
  main->show();
  EXPECT_EQ(Positions(), (Four{1, 7, 5, 3}));
  EXPECT_EQ(Fired(), (Four{0, 1, 1, 1}));
  EXPECT_EQ(state->TimeAmpPercent, 1);
  EXPECT_EQ(state->FreqSpanKHz, 1);
  EXPECT_EQ(state->FreqAmpPercent, 20);
  EXPECT_TRUE(main->close());
  EXPECT_EQ(IniBytes(), QByteArray("[Scales]\r\nAX=1\r\nAY=7\r\nFX=5\r\nFY=3\r\n"));
}

TEST_F(StoredScales, UnwritableFileRefusesEveryCloseUntilTheWriteSucceeds) {
  // A folder in the file's place: even root cannot write a file there.
  ASSERT_TRUE(QDir().mkdir(IniPath()));
  main->show();
  main->TBarFX->SetPosition(2);
  const QString expected = QStringLiteral("Unable to write to %1.").arg(IniPath());

  // Refused during a capture: the run still stops, and the window stays.
  bool asked = false;
  Capture([&](uint64_t frames) {
    if (frames == 2 && !asked) {
      asked = true;
      EXPECT_FALSE(main->close());
    }
  });
  EXPECT_FALSE(state->Recording);
  EXPECT_FALSE(main->Engine().DeviceOpen());

  // Refused again from the menu's Exit, with the message each time.
  main->MenuExit->trigger();
  EXPECT_TRUE(main->isVisible());
  ASSERT_EQ(messages.shown.size(), 2u);
  for (const RecordingMessages::Shown& shown : messages.shown) {
    EXPECT_EQ(shown.caption, QStringLiteral("Vantor Scope"));
    EXPECT_EQ(shown.text, expected);
    EXPECT_EQ(shown.kind, MessageBoxes::Kind::Error);
  }

  ASSERT_TRUE(QDir().rmdir(IniPath()));
  EXPECT_TRUE(main->close());
  EXPECT_FALSE(main->isVisible());
  EXPECT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(IniBytes(), QByteArray("[Scales]\r\nAX=1\r\nAY=1\r\nFX=2\r\nFY=1\r\n"));
}

}  // namespace
}  // namespace vscope::testing
