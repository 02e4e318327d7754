// The main window on a real Wayland compositor whose output runs at 200 % (weston, headless,
// --scale=2): the window draws its client area with the screen's pixels, and the compositor
// shows those pixels one for one, from the first paint and through a capture. (That the
// surface holds the renderer's --scale 2 picture is pinned offscreen, under QT_SCALE_FACTOR.)

#include <gtest/gtest.h>

#include <QWindow>

#include "MainWindowOnWeston.h"
#include "app/ClientArea.h"

namespace vscope::testing {
namespace {

using HiDpiOnWeston = MainWindowOnWeston;

TEST_F(HiDpiOnWeston, TheOutputShowsTheClientAreaDrawnWithTheScreensPixels) {
  ASSERT_EQ(main->windowHandle()->devicePixelRatio(), 2.0);
  const Surface& surface = main->WindowSurface();
  ASSERT_EQ(surface.Scale(), 2.0);
  ASSERT_EQ(QSize(surface.Width(), surface.Height()), main->Client->size() * 2);
  EXPECT_EQ(Differences(QRect(0, 0, surface.Width(), surface.Height())), 0);
  EXPECT_EQ(PlotDifferencesDuringACapture(), (std::vector<int>{0, 0}));
  // Without a paint event, as at 100 %.
  EXPECT_GE(main->Client->ShownDirectly(), 6u);
}

}  // namespace
}  // namespace vscope::testing
