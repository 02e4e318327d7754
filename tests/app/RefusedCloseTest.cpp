// A close refused because the slider positions cannot be stored leaves the window open; it must
// then be in the same stopped state a click on STOP leaves, so the next click starts a capture.
#include <QComboBox>
#include <QDir>
#include <memory>

#include "AppFixture.h"
#include "capture/FakeBackend.h"
#include "capture/backends/sim/SimBackend.h"

namespace vscope::testing {
namespace {

class RefusedClose : public AppFixture {
 protected:
  // A folder in the INI file's place: even root cannot write a file there.
  void MakeIniUnwritable() { ASSERT_TRUE(QDir().mkdir(IniPath())); }

  // Caption, colour, device list, and a timer tick that changes none of them.
  void ExpectStopped() {
    EXPECT_FALSE(state->Recording);
    for (int tick = 0; tick < 2; ++tick) {
      EXPECT_EQ(main->BitBtnStart->text(), QStringLiteral("START"));
      EXPECT_EQ(main->BitBtnStart->CaptionColour(), QColor(Qt::black));
      EXPECT_TRUE(settings->CmbBoxInDev->isEnabled());
      main->Timer1Timer();
    }
  }
};

TEST_F(RefusedClose, DuringACaptureLeavesTheWindowAsStopDoesAndTheNextClickStarts) {
  Create(CreateSimBackend());
  MakeIniUnwritable();
  main->show();
  bool asked = false;
  Capture([&](uint64_t frames) {
    if (frames == 2 && !asked) {
      asked = true;
      main->Timer1Timer();  // the caption is flashing
      EXPECT_FALSE(main->close());
      EXPECT_TRUE(main->Engine().DeviceOpen()) << "the pass still finishes first";
      ExpectStopped();
    }
  });
  EXPECT_TRUE(main->isVisible());
  EXPECT_FALSE(main->Engine().DeviceOpen());
  ASSERT_EQ(messages.shown.size(), 1u);
  ExpectStopped();

  // The next click starts a new capture, and STOP ends it.
  const uint64_t before = main->Engine().FramesShown();
  bool running = false;
  Capture([&](uint64_t frames) {
    if (frames >= before + 2 && !running) {
      running = true;
      EXPECT_EQ(main->BitBtnStart->text(), QStringLiteral("STOP"));
      EXPECT_FALSE(settings->CmbBoxInDev->isEnabled());
      main->BitBtnStart->click();
    }
  });
  EXPECT_TRUE(running);
  ExpectStopped();
}

TEST_F(RefusedClose, AfterAFailedStartLeavesTheWindowAsStopDoes) {
  auto backend = std::make_unique<FakeBackend>();
  backend->openResult = MMSYSERR_ALLOCATED;
  FakeBackend* device = backend.get();
  Create(std::move(backend));
  MakeIniUnwritable();
  main->show();
  main->BitBtnStart->click();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, QStringLiteral("Failed to execute"));
  EXPECT_EQ(main->BitBtnStart->text(), QStringLiteral("STOP"));

  EXPECT_FALSE(main->close());
  EXPECT_EQ(messages.shown.size(), 2u);
  ExpectStopped();
  main->BitBtnStart->click();
  EXPECT_EQ(device->opens, 2) << "the click after the refused close starts again";
}

}  // namespace
}  // namespace vscope::testing
