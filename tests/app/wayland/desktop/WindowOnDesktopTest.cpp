// The windows on the compositors of the desktops people run (KDE's and GNOME's on Wayland, KDE's
// window manager on X11; scripts/lib/desktop-server.sh), read back from each one's output: the
// main window shows the drawn pixels from the first paint and through a capture, whole and with
// its caption, and closes during a capture; Settings, About and the message boxes carry exactly
// one title bar (the compositor's where it draws them, else ours) and close as before.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <functional>

#include "MainWindowOnWeston.h"
#include "app/ClientArea.h"
#include "app/OwnTitleBar.h"
#include "app/ServerDecorations.h"

namespace vscope::testing {
namespace {

bool OnWayland() {
  return QGuiApplication::platformName() == QStringLiteral("wayland");
}

// Escape pressed as a user would where the fixture has an X server for input, else sent
// straight to the window.
void PressEscape(QWidget* window) {
  if (Display().isEmpty()) {
    QTest::keyClick(window, Qt::Key_Escape);
    return;
  }
  SendInput({QStringLiteral("key"), QStringLiteral("Escape")});
}

// Desktops animate a window as it appears; what it drew shows once that has ended.
class WindowOnDesktop : public MainWindowOnWeston {
 protected:
  void SetUp() override {
    MainWindowOnWeston::SetUp();
    if (!IsSkipped()) {
      WaitForTheOutputToSettle();
    }
  }
};

TEST_F(WindowOnDesktop, EveryFrameShownIsTheDrawnOneFromTheFirstPaintOn) {
  EXPECT_EQ(Differences(main->Client->rect()), 0);
  EXPECT_EQ(PlotDifferencesDuringACapture(), (std::vector<int>{0, 0}));
  EXPECT_GE(main->Client->ShownDirectly(), 6u);
  if (OnWayland()) {
    EXPECT_GE(main->Client->ShownOnLayers(), 6u);
  }
}

// The window manager places the window (on Wayland only it can): centred, as the program places
// it on X11. The caption is the program's.
TEST_F(WindowOnDesktop, ShowsItsCaptionAndLiesWholeOnTheScreen) {
  EXPECT_EQ(main->windowHandle()->title(),
            QStringLiteral("Vantor Scope - Simulated Signal Generator"));
  // Centred, as first shown: the client area, give or take the title bar above it.
  const auto shown = WhereShown(main->WindowSurface(), [this](QPoint p) { return UnderPanel(p); });
  ASSERT_TRUE(shown);
  const auto output = Screenshot();
  ASSERT_TRUE(output);
  const QPoint offset = shown->center() - output->rect().center();
  EXPECT_LE(std::abs(offset.x()), 1);
  EXPECT_LE(std::abs(offset.y()), 50);
}

// Dragged by the window manager's own title bar (where input reaches it through an X server,
// and the client knows where it stands: on X11), the window moves with the pointer and shows
// its pixels where it now stands.
TEST_F(WindowOnDesktop, MovesWhenItsTitleBarIsDragged) {
  if (Display().isEmpty() || OnWayland()) {
    GTEST_SKIP() << "no input through an X server, or no window position to find the bar by";
  }
  // The window manager's bar lies right above the client; Qt may not know how tall it is.
  const QPoint before = main->geometry().topLeft();
  const QPoint grip = main->mapToGlobal(QPoint(main->width() / 3, -12));
  MovePointer(grip);
  SendInput({QStringLiteral("mousedown"), QStringLiteral("1")});
  QTest::qWait(200);
  for (int step = 1; step <= 10; ++step) {
    MovePointer(grip + QPoint(12, 6) * step);
  }
  SendInput({QStringLiteral("mouseup"), QStringLiteral("1")});
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return main->geometry().topLeft() == before + QPoint(120, 60); }, 3000))
      << main->geometry().x() << ", " << main->geometry().y();
  // The pointer leaves the window alone for the look.
  MovePointer(QPoint(0, 0));
  WaitForTheOutputToSettle();
  EXPECT_EQ(Differences(main->Client->rect()), 0);
}

TEST_F(WindowOnDesktop, ClosesDuringACapture) {
  bool closed = false;
  Capture([&](uint64_t frames) {
    if (frames >= 3 && !closed) {
      closed = true;
      EXPECT_TRUE(main->close());
    }
  });
  EXPECT_TRUE(closed);
  EXPECT_FALSE(main->isVisible());
  EXPECT_FALSE(state->Recording);
}

class CloseOnlyWindowsOnDesktop : public AppFixture {
 protected:
  void SetUp() override {
    if (const QString problem = CompositorProblem(); !problem.isEmpty()) {
      GTEST_SKIP() << "no test compositor: " << problem.toStdString();
    }
    Create(CreateSimBackend());
  }

  // Exactly one title bar: where the compositor or the window manager draws it, no bar of ours
  // and the window's flags left as they were; elsewhere ours with one button and no frame of
  // Qt's. Either way the output shows the window as it drew itself.
  static void ExpectOneTitleBar(QWidget* window) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(300);
    WaitForTheOutputToSettle();
    const bool theirs = !OnWayland() || CompositorDrawsTitleBars();
    EXPECT_EQ(theirs, VS_DESKTOP_DRAWS_TITLE_BARS != 0);
    if (theirs) {
      EXPECT_EQ(TitleBarOf(window), nullptr);
      EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
    } else {
      const OwnTitleBar* bar = TitleBarOf(window);
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(bar->findChildren<QAbstractButton*>().size(), 1);
      EXPECT_EQ(window->windowHandle()->frameMargins(), QMargins());
    }
    if (OnWayland()) {
      // Qt's own decoration would show as frame margins around the client.
      EXPECT_EQ(window->windowHandle()->frameMargins(), QMargins());
    }
    const auto screen = Screenshot();
    ASSERT_TRUE(screen) << "the compositor gave no screenshot";
    EXPECT_TRUE(ShownSomewhere(*screen, window->grab().toImage()));
  }
};

TEST_F(CloseOnlyWindowsOnDesktop, SettingsAndAboutCarryOneTitleBar) {
  for (QWidget* window :
       {static_cast<QWidget*>(settings.get()), static_cast<QWidget*>(about.get())}) {
    SCOPED_TRACE(window->windowTitle().toStdString());
    window == settings.get() ? settings->ShowModeless() : about->ShowModeless();
    ExpectOneTitleBar(window);
    window->close();
    EXPECT_FALSE(window->isVisible());
  }
}

TEST_F(CloseOnlyWindowsOnDesktop, MessageBoxCarriesOneTitleBarAndClosesByEscape) {
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  bool checked = false;
  ModalBoxGuard guard;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    ExpectOneTitleBar(box);
    checked = true;
    guard.Start(5000);
    // The key goes where the compositor's focus is.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->windowHandle()->isActive(); }, 3000));
    PressEscape(box);
  });
  DesktopMessageBoxes().Show(main.get(), QStringLiteral("Vantor Scope"),
                             QStringLiteral("Unsuitable Audio Device!"),
                             MessageBoxes::Kind::Information);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(guard.Forced());
}

}  // namespace
}  // namespace vscope::testing
