// The close-only windows on a Wayland compositor with a seat (weston's X11 backend on an Xvfb of
// the fixture's own): pointer and keyboard input sent to that X server reaches the windows
// through the compositor as a user's would, so that a drag on our title bar is the
// compositor's own move, and a click or a key press comes with the compositor's serial.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <optional>

#include "AppFixture.h"
#include "WestonSession.h"
#include "app/OwnTitleBar.h"
#include "capture/backends/sim/SimBackend.h"

namespace vscope::testing {
namespace {

// Input goes through the X server under the compositor. Its one output is the X window at 0, 0,
// so output and X coordinates are the same.

// Where the compositor shows `window`, as it drew itself, in output coordinates. The pointer
// (which the compositor draws into its output) waits in a corner, the other one when the window
// lies under it.
std::optional<QPoint> Locate(QWidget* window) {
  QTest::qWait(200);
  for (const QPoint corner : {QPoint(0, 0), QPoint(1023, 767)}) {
    MovePointer(corner);
    QTest::qWait(200);
    const auto screen = Screenshot();
    if (!screen) {
      ADD_FAILURE() << "weston-screenshooter took no screenshot";
      return std::nullopt;
    }
    const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int top = 0; top + drawn.height() <= screen->height(); ++top) {
      for (int left = 0; left + drawn.width() <= screen->width(); ++left) {
        if (screen->copy(left, top, drawn.width(), 1) == drawn.copy(0, 0, drawn.width(), 1) &&
            screen->copy(left, top, drawn.width(), drawn.height()) == drawn) {
          return QPoint(left, top);
        }
      }
    }
  }
  return std::nullopt;
}

void Click(const QPoint& at) {
  MovePointer(at);
  SendInput({QStringLiteral("click"), QStringLiteral("1")});
}

class RealInputOnWeston : public AppFixture {
 protected:
  void SetUp() override {
    if (const QString problem = CompositorProblem(); !problem.isEmpty()) {
      GTEST_SKIP() << "no test compositor with a seat: " << problem.toStdString();
    }
    Create(CreateSimBackend());
  }
};

TEST_F(RealInputOnWeston, DraggingTheBarMovesSettingsAndItsButtonClosesIt) {
  settings->ShowModeless();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(settings.get()));
  const OwnTitleBar* bar = TitleBarOf(settings.get());
  ASSERT_NE(bar, nullptr);
  const auto before = Locate(settings.get());
  ASSERT_TRUE(before);

  // On the title, left of the button.
  const QPoint grip = *before + QPoint(40, bar->height() / 2);
  MovePointer(grip);
  SendInput({QStringLiteral("mousedown"), QStringLiteral("1")});
  QTest::qWait(200);
  for (int step = 1; step <= 10; ++step) {
    MovePointer(grip + QPoint(12, 6) * step);
  }
  SendInput({QStringLiteral("mouseup"), QStringLiteral("1")});
  const auto after = Locate(settings.get());
  ASSERT_TRUE(after);
  EXPECT_EQ(*after - *before, QPoint(120, 60));

  Click(*after + bar->CloseButton()->geometry().center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !settings->isVisible(); }, 3000));
}

// Settings keeps its resizable border without a frame around it: its edges hand the resize
// to the compositor.
TEST_F(RealInputOnWeston, DraggingTheCornerResizesSettings) {
  settings->ShowModeless();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(settings.get()));
  const auto at = Locate(settings.get());
  ASSERT_TRUE(at);
  const QSize before = settings->size();

  // A corner with room on the output to pull it outwards (the pointer stops at the output's
  // edges).
  const QRect shown(*at, before);
  const bool right = shown.right() + 60 < 1024;
  const bool bottom = shown.bottom() + 60 < 768;
  const QPoint corner(right ? shown.right() - 1 : shown.left() + 1,
                      bottom ? shown.bottom() - 1 : shown.top() + 1);
  const QPoint outwards(right ? 4 : -4, bottom ? 3 : -3);
  MovePointer(corner);
  SendInput({QStringLiteral("mousedown"), QStringLiteral("1")});
  QTest::qWait(200);
  for (int step = 1; step <= 10; ++step) {
    MovePointer(corner + outwards * step);
  }
  SendInput({QStringLiteral("mouseup"), QStringLiteral("1")});
  EXPECT_TRUE(QTest::qWaitFor([&] { return settings->size() == before + QSize(40, 30); }, 3000))
      << settings->width() << " x " << settings->height();
}

// The message boxes stay modal and end their own event loop when closed either way.
TEST_F(RealInputOnWeston, MessageBoxClosesByEscapeAndByItsCloseButton) {
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  const std::vector<std::pair<const char*, std::function<void(QWidget*, const QPoint&)>>> ways = {
      {"Escape",
       [](QWidget*, const QPoint&) {
         SendInput({QStringLiteral("key"), QStringLiteral("Escape")});
       }},
      {"close button",
       [](QWidget* box, const QPoint& at) {
         if (const OwnTitleBar* bar = TitleBarOf(box)) {
           Click(at + bar->CloseButton()->geometry().center());
         }
       }},
  };
  for (const auto& [name, close] : ways) {
    SCOPED_TRACE(name);
    bool sent = false;
    ModalBoxGuard guard;
    QTimer::singleShot(0, [&, close = close] {
      guard.Start(20000);
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
      const auto at = Locate(box);
      ASSERT_TRUE(at);
      close(box, *at);
      sent = true;
    });
    DesktopMessageBoxes().Show(main.get(), QStringLiteral("Vantor Scope"),
                               QStringLiteral("Unsuitable Audio Device!"),
                               MessageBoxes::Kind::Information);
    EXPECT_TRUE(sent);
    EXPECT_FALSE(guard.Forced());
  }
}

}  // namespace
}  // namespace vscope::testing
