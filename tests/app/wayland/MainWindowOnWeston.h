#pragma once

// The main window on the simulated device, shown on the test compositor, and how its client
// area appears on the compositor's output.

#include <gtest/gtest.h>

#include <QFrame>
#include <QTest>
#include <vector>

#include "AppFixture.h"
#include "WestonSession.h"
#include "app/CaptionButton.h"
#include "capture/backends/sim/SimBackend.h"

namespace vscope::testing {

class MainWindowOnWeston : public AppFixture {
 protected:
  void SetUp() override {
    if (const QString problem = CompositorProblem(); !problem.isEmpty()) {
      GTEST_SKIP() << "no test compositor: " << problem.toStdString();
    }
    Create(CreateSimBackend());
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    // The compositor takes the buffers the first paint committed.
    QTest::qWait(300);
  }

  // Device pixels to a client pixel (the screens here have whole scales).
  int Scale() const { return static_cast<int>(main->WindowSurface().Scale()); }

  bool UnderPanel(QPoint device) const {
    const QPoint p(device.x() / Scale(), device.y() / Scale());  // QPoint's own division rounds
    return main->PanelTime->geometry().contains(p) || main->PanelFreq->geometry().contains(p) ||
           main->PanelControl->geometry().contains(p);
  }

  // Pixels of `within` (the surface's device pixels), outside the panels, that the output shows
  // other than the surface holds them; every pixel when the client area is nowhere to be found.
  int Differences(const QRect& within) {
    return OutputDifferences(main->WindowSurface(), within,
                             [this](QPoint p) { return UnderPanel(p); });
  }

  int PlotDifferences() {
    const auto plot = [&](const PlotRect& r) {
      const int s = Scale();
      return Differences(
          QRect(QPoint(s * r.left, s * r.top), QPoint(s * r.right + s - 1, s * r.bottom + s - 1)));
    };
    return plot(state->TimeRect) + plot(state->FreqRect);
  }

  // Captures until the eighth frame and gives the plots' differences after the third and the
  // eighth.
  std::vector<int> PlotDifferencesDuringACapture() {
    std::vector<int> differences;
    Capture([&](uint64_t frames) {
      if ((frames == 3 || frames == 8) && differences.size() < (frames == 3 ? 1u : 2u)) {
        // Qt commits the frame's buffer as the frame is drawn; the compositor shows it at its
        // next repaint, which the screenshot itself asks for.
        QTest::qWait(50);
        differences.push_back(PlotDifferences());
      }
      if (frames == 8 && differences.size() == 2) {
        main->BitBtnStart->click();
      }
    });
    return differences;
  }
};

}  // namespace vscope::testing
