// Settings, About and the message boxes shown natively on a real Wayland compositor (weston,
// headless): Qt's own decoration, which always has maximise and minimise, stays away; each
// window carries a title bar of ours with one button, the compositor shows exactly what the
// window drew, and the button and Escape close as before.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>

#include "AppFixture.h"
#include "WestonSession.h"
#include "app/OwnTitleBar.h"
#include "capture/backends/sim/SimBackend.h"

namespace vscope::testing {
namespace {

class CloseOnlyWindowsOnWeston : public AppFixture {
 protected:
  void SetUp() override {
    if (const QString problem = CompositorProblem(); !problem.isEmpty()) {
      GTEST_SKIP() << "no test compositor: " << problem.toStdString();
    }
    Create(CreateSimBackend());
  }

  // Qt made no frame of its own, the window's bar has one button and hides none of the
  // window's controls, and the compositor shows the window as it drew itself.
  static void ExpectOnlyOurBar(QWidget* window) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(300);
    EXPECT_EQ(window->windowHandle()->frameMargins(), QMargins());
    const OwnTitleBar* bar = TitleBarOf(window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->findChildren<QAbstractButton*>().size(), 1);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, window->width(), bar->height()));
    for (const QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child != bar && !child->testAttribute(Qt::WA_TransparentForMouseEvents) &&
          child->isVisible()) {
        EXPECT_GE(child->y(), bar->height()) << child->metaObject()->className();
      }
    }
    const auto screen = Screenshot();
    ASSERT_TRUE(screen) << "weston-screenshooter took no screenshot";
    const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(ShownSomewhere(*screen, drawn));
  }
};

TEST_F(CloseOnlyWindowsOnWeston, SettingsAndAboutShowOneCloseButtonThatCloses) {
  for (QWidget* window :
       {static_cast<QWidget*>(settings.get()), static_cast<QWidget*>(about.get())}) {
    SCOPED_TRACE(window->windowTitle().toStdString());
    window == settings.get() ? settings->ShowModeless() : about->ShowModeless();
    ExpectOnlyOurBar(window);
    if (const OwnTitleBar* bar = TitleBarOf(window)) {
      QTest::mouseClick(bar->CloseButton(), Qt::LeftButton);
    }
    EXPECT_FALSE(window->isVisible());
  }
  // Below the bar the form keeps its own coordinates.
  ASSERT_NE(TitleBarOf(settings.get()), nullptr);
  EXPECT_EQ(settings->BtnOK->geometry(),
            QRect(132, 146 + TitleBarOf(settings.get())->height(), 69, 25));
}

// The message boxes are modal and end their own event loop when closed either way.
TEST_F(CloseOnlyWindowsOnWeston, MessageBoxShowsOneCloseButtonAndClosesByItAndByEscape) {
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> ways = {
      {"close button",
       [](QWidget* box) {
         if (const OwnTitleBar* bar = TitleBarOf(box)) {
           QTest::mouseClick(bar->CloseButton(), Qt::LeftButton);
         }
       }},
      {"Escape", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }},
  };
  for (const auto& [name, close] : ways) {
    SCOPED_TRACE(name);
    bool checked = false;
    ModalBoxGuard guard;
    QTimer::singleShot(0, [&, close = close] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(box->isModal());
      ExpectOnlyOurBar(box);
      checked = true;
      guard.Start(3000);
      close(box);
    });
    DesktopMessageBoxes().Show(main.get(), QStringLiteral("Vantor Scope"),
                               QStringLiteral("Unsuitable Audio Device!"),
                               MessageBoxes::Kind::Information);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(guard.Forced());
  }
}

}  // namespace
}  // namespace vscope::testing
