// The Settings window: device choice with its refusal, the trigger and DC-offset boxes, the
// device list's enabled state around a capture, and its modeless show and hide.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "AppFixture.h"
#include "app/OwnTitleBar.h"
#include "capture/FakeBackend.h"
#include "capture/backends/sim/SimBackend.h"

namespace vscope::testing {
namespace {

// The simulated device set: 0 has both rates, 1 only 22050 Hz, 2 neither.
class SettingsWindow : public AppFixture {
 protected:
  void SetUp() override {
    Create(CreateSimBackend());
    main->show();
    main->MenuSettings->trigger();
  }
  // A choice in the list as the user makes it with the arrow keys.
  void ChooseNext() { QTest::keyClick(settings->CmbBoxInDev, Qt::Key_Down); }
};

TEST_F(SettingsWindow, StartsWithDeviceZeroAndTheFormsTicks) {
  ASSERT_EQ(settings->CmbBoxInDev->count(), 3);
  EXPECT_EQ(settings->CmbBoxInDev->currentText(), QStringLiteral("Simulated Signal Generator"));
  EXPECT_EQ(settings->CmbBoxInDev->lineEdit()->cursorPosition(), 0) << "shown from its start";
  EXPECT_TRUE(settings->CmbBoxInDev->isEnabled());
  EXPECT_TRUE(settings->ChBoxSyncro1->isChecked());
  EXPECT_FALSE(settings->ChBoxSyncro2->isChecked());
  EXPECT_FALSE(settings->ChBoxDCoffset->isChecked());
  EXPECT_EQ(settings->pos(), QPoint(264, 155));
  EXPECT_EQ(settings->windowTitle(), QStringLiteral("Settings"));
}

// Settings and the message boxes ask their title bars for a close box and nothing else.
TEST_F(SettingsWindow, OnlyACloseBoxHereAndOnTheMessageBoxes) {
  // Here the window manager draws the title bar from the flags: no frameless window with a
  // bar of our own, which only Wayland needs.
  const auto closeOnly = [](Qt::WindowFlags flags) {
    return flags.testFlag(Qt::WindowCloseButtonHint) &&
           !flags.testFlag(Qt::WindowMinimizeButtonHint) &&
           !flags.testFlag(Qt::WindowMaximizeButtonHint) &&
           !flags.testFlag(Qt::FramelessWindowHint);
  };
  EXPECT_TRUE(closeOnly(settings->windowFlags()));
  EXPECT_EQ(TitleBarOf(settings.get()), nullptr);
  ASSERT_NE(settings->windowHandle(), nullptr);
  EXPECT_TRUE(closeOnly(settings->windowHandle()->flags()));
  Qt::WindowFlags box;
  bool shown = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->windowHandle()) {
      shown = true;
      box = modal->windowHandle()->flags();
      modal->close();
    }
  });
  DesktopMessageBoxes().Show(main.get(), QStringLiteral("Vantor Scope"), QStringLiteral("Text"),
                             MessageBoxes::Kind::Information);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(closeOnly(box));
}

TEST_F(SettingsWindow, UnsuitableDeviceIsRefusedAndDeviceZeroTakenAgain) {
  ChooseNext();
  EXPECT_EQ(state->DeviceIndex, 1);
  EXPECT_EQ(state->SampleRate, 22050u);
  EXPECT_EQ(settings->CmbBoxInDev->lineEdit()->cursorPosition(), 0) << "a pick shows its start";
  EXPECT_EQ(main->windowTitle(), QStringLiteral("Kelvane - Simulated Line In 22 kHz"));
  EXPECT_TRUE(messages.shown.empty());

  ChooseNext();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, QStringLiteral("Unsuitable Audio Device!"));
  EXPECT_EQ(state->DeviceIndex, 0);
  EXPECT_EQ(state->SampleRate, 44100u);
  EXPECT_EQ(settings->CmbBoxInDev->currentIndex(), 0);
  EXPECT_EQ(settings->CmbBoxInDev->currentText(), QStringLiteral("Simulated Signal Generator"));
  EXPECT_EQ(settings->CmbBoxInDev->lineEdit()->cursorPosition(), 0);
  EXPECT_EQ(main->windowTitle(), QStringLiteral("Kelvane - Simulated Signal Generator"));
}

TEST_F(SettingsWindow, TypedTextIsIgnoredUnlessItNamesAnEntry) {
  QLineEdit* edit = settings->CmbBoxInDev->lineEdit();
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("no such device"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(state->DeviceIndex, 0);
  EXPECT_EQ(main->windowTitle(), QStringLiteral("Vantor Scope - Simulated Signal Generator"));
  EXPECT_TRUE(messages.shown.empty());

  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("Simulated Line In 22 kHz"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(state->DeviceIndex, 1);
  EXPECT_EQ(main->windowTitle(), QStringLiteral("Kelvane - Simulated Line In 22 kHz"));
}

TEST_F(SettingsWindow, TriggerBoxesMirrorTheirTicks) {
  settings->ChBoxSyncro2->click();
  EXPECT_TRUE(state->SyncCh2);
  settings->ChBoxSyncro1->click();
  EXPECT_FALSE(state->SyncCh1);
  settings->ChBoxSyncro1->click();
  settings->ChBoxSyncro2->click();
  EXPECT_TRUE(state->SyncCh1);
  EXPECT_FALSE(state->SyncCh2);
}

TEST_F(SettingsWindow, DeviceListIsDisabledExactlyWhileRecording) {
  settings->BtnOK->click();
  bool checked = false;
  Capture([&](uint64_t frames) {
    if (frames == 2 && !checked) {
      checked = true;
      EXPECT_FALSE(settings->CmbBoxInDev->isEnabled());
      // Opened during the capture: still disabled, and it stays open across STOP.
      main->MenuSettings->trigger();
      EXPECT_TRUE(settings->isVisible());
      EXPECT_FALSE(settings->CmbBoxInDev->isEnabled());
      main->BitBtnStart->click();
      EXPECT_TRUE(settings->CmbBoxInDev->isEnabled());
    }
  });
  EXPECT_TRUE(settings->isVisible());
  EXPECT_TRUE(settings->CmbBoxInDev->isEnabled());
}

TEST_F(SettingsWindow, UntickingDcOffsetClearsBothOffsetsAtOnceDuringACapture) {
  settings->ChBoxDCoffset->click();
  EXPECT_TRUE(state->DcRemoval);
  EXPECT_FALSE(state->DcMeasured);
  bool unticked = false;
  Capture([&](uint64_t) {
    // Channel 2 of the generator sits on a DC offset, so the measurement finds one.
    if (state->DcMeasured && !unticked) {
      unticked = true;
      EXPECT_NE(state->DcOffset2, 0);
      settings->ChBoxDCoffset->click();
      EXPECT_FALSE(state->DcRemoval);
      EXPECT_EQ(state->DcOffset1, 0);
      EXPECT_EQ(state->DcOffset2, 0);
      EXPECT_TRUE(state->Recording);
      main->BitBtnStart->click();
    }
  });
  EXPECT_TRUE(unticked);
}

TEST_F(SettingsWindow, OkHidesItAndTheNextCommandShowsTheSameWindowWhereItWas) {
  settings->move(40, 50);
  settings->BtnOK->click();
  EXPECT_FALSE(settings->isVisible());
  main->MenuSettings->trigger();
  main->MenuSettings->trigger();
  EXPECT_TRUE(settings->isVisible());
  EXPECT_EQ(settings->pos(), QPoint(40, 50));
  int shown = 0;
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    shown += widget->isVisible() && widget->windowTitle() == QStringLiteral("Settings") ? 1 : 0;
  }
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(main->isVisible());  // modeless: the main window stays usable
}

TEST_F(SettingsWindow, ControlsSitAtTheirFormPositionsAndTheirTextsFit) {
  struct Placement {
    QWidget* control;
    QPoint formTopLeft;
    bool sizedByText;  // labels and check boxes must not clip their text
  };
  const Placement placements[] = {
      {settings->LabDeviceIn, {28, 12}, true},    {settings->Labsynco, {28, 76}, true},
      {settings->CmbBoxInDev, {28, 38}, false},   {settings->BtnOK, {132, 146}, false},
      {settings->ChBoxDCoffset, {222, 40}, true}, {settings->ChBoxSyncro1, {66, 98}, true},
      {settings->ChBoxSyncro2, {190, 98}, true},
  };
  for (const Placement& p : placements) {
    const QRect r = p.control->geometry();
    EXPECT_EQ(r.topLeft(), p.formTopLeft);
    EXPECT_TRUE(settings->rect().contains(r)) << r.x() << "," << r.y();
    if (p.sizedByText) {
      EXPECT_GE(r.width(), p.control->sizeHint().width()) << r.x() << "," << r.y();
    }
  }
  // The separator lines run beside their labels, not through them.
  int lines = 0;
  for (const QFrame* frame : settings->findChildren<QFrame*>()) {
    if (frame->frameShape() == QFrame::HLine) {
      ++lines;
      EXPECT_FALSE(frame->geometry().intersects(settings->LabDeviceIn->geometry()));
      EXPECT_FALSE(frame->geometry().intersects(settings->Labsynco->geometry()));
    }
  }
  EXPECT_EQ(lines, 2);
}

// A device that another program held when the program started is read again when the user
// picks it, so it records once it is free.
using BusyDevice = AppFixture;

TEST_F(BusyDevice, IsReadAgainWhenChosenAndRecordsOnceFree) {
  auto owned = std::make_unique<FakeBackend>();
  FakeBackend& backend = *owned;
  backend.devices = {Caps("Card", WAVE_FORMAT_2S16), Caps("Headset", 0)};
  Create(std::move(owned));
  main->show();
  main->MenuSettings->trigger();
  // The list stands on entry 0 before each choice: the arrow key picks the headset.
  const auto chooseHeadset = [&] { QTest::keyClick(settings->CmbBoxInDev, Qt::Key_Down); };

  chooseHeadset();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, QStringLiteral("Unsuitable Audio Device!"));
  EXPECT_EQ(state->DeviceIndex, 0);

  backend.devices[1].dwFormats = WAVE_FORMAT_4S16;  // the other program let go
  chooseHeadset();
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(state->DeviceIndex, 1);
  EXPECT_EQ(state->SampleRate, 44100u);
  EXPECT_EQ(main->windowTitle(), QStringLiteral("Kelvane - Headset"));
  Capture([&](uint64_t frames) {
    if (frames == 2) {
      main->BitBtnStart->click();
    }
  });
  EXPECT_EQ(state->BufferBytes, 17640);
}

}  // namespace
}  // namespace vscope::testing
