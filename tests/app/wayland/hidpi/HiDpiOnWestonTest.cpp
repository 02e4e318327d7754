// The main window on a real Wayland compositor whose output runs at 200 % (weston, headless,
// --scale=2): the window draws its client area with the screen's pixels, and the compositor
// shows those pixels one for one, from the first paint and through a capture. (That the
// surface holds the renderer's --scale 2 picture is pinned offscreen, under QT_SCALE_FACTOR.)

#include <gtest/gtest.h>

#include <QFrame>
#include <QTest>
#include <QWindow>

#include "AppFixture.h"
#include "WestonSession.h"
#include "app/CaptionButton.h"
#include "app/ClientArea.h"
#include "capture/backends/sim/SimBackend.h"

namespace vscope::testing {
namespace {

class HiDpiOnWeston : public AppFixture {
 protected:
  void SetUp() override {
    if (const QString problem = CompositorProblem(); !problem.isEmpty()) {
      GTEST_SKIP() << "no test compositor: " << problem.toStdString();
    }
    Create(CreateSimBackend());
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    QTest::qWait(300);
  }

  // Device pixels of the surface that a panel covers.
  bool UnderPanel(QPoint device) const {
    const QPoint p(device.x() / 2, device.y() / 2);  // QPoint's own division rounds
    return main->PanelTime->geometry().contains(p) || main->PanelFreq->geometry().contains(p) ||
           main->PanelControl->geometry().contains(p);
  }

  int Differences(const QRect& device) {
    return OutputDifferences(main->WindowSurface(), device,
                             [this](QPoint p) { return UnderPanel(p); });
  }

  QRect Device(const PlotRect& r) const {
    return {QPoint(2 * r.left, 2 * r.top), QPoint(2 * r.right + 1, 2 * r.bottom + 1)};
  }
};

TEST_F(HiDpiOnWeston, TheOutputShowsTheClientAreaDrawnWithTheScreensPixels) {
  ASSERT_EQ(main->windowHandle()->devicePixelRatio(), 2.0);
  const Surface& surface = main->WindowSurface();
  ASSERT_EQ(surface.Scale(), 2.0);
  ASSERT_EQ(QSize(surface.Width(), surface.Height()), main->Client->size() * 2);
  EXPECT_EQ(Differences(QRect(0, 0, surface.Width(), surface.Height())), 0);

  std::vector<int> differences;
  Capture([&](uint64_t frames) {
    if ((frames == 3 || frames == 8) && differences.size() < (frames == 3 ? 1u : 2u)) {
      QTest::qWait(50);
      differences.push_back(Differences(Device(state->TimeRect)) +
                            Differences(Device(state->FreqRect)));
    }
    if (frames == 8 && differences.size() == 2) {
      main->BitBtnStart->click();
    }
  });
  EXPECT_EQ(differences, (std::vector<int>{0, 0}));
  // Without a paint event, as at 100 %.
  EXPECT_GE(main->Client->ShownDirectly(), 6u);
}

}  // namespace
}  // namespace vscope::testing
