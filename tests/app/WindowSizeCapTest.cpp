// The main window held to the client area's cap when the window system resizes it past the
// cap itself (no window manager enforcing the size hints): the widget never takes the larger
// size, and the window is asked back to the allowed one. The cap counts device pixels, so the
// run at each scale (QT_SCALE_FACTOR 1, 2 and 4, see CMakeLists.txt) meets the same bound in
// device pixels; a run on two screens of different scales moves the window between them.

#include <QBackingStore>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "AppFixture.h"
#include "app/ClientArea.h"
#include "capture/backends/sim/SimBackend.h"
#include "display/Layout.h"

namespace vscope::testing {
namespace {

class WindowSizeCap : public AppFixture {
 protected:
  void SetUp() override {
    Create(CreateSimBackend());
    main->show();
    QCoreApplication::processEvents();
  }
  // The native window takes `size` as the window system would give it, past the widget's
  // maximum: the offscreen platform's windows take any size they are asked for.
  void WindowSystemResizes(QSize size) {
    main->windowHandle()->resize(size);
    QCoreApplication::processEvents();
  }
  // The window at the cap of the screen it is on: the client area, the surface drawn for it and
  // the backing store hold the most whole logical pixels whose device pixels stay within
  // MaxClientSide, and the surface is drawn at the screen's scale, not fallen back to 1.
  void ExpectAtTheCap() {
    const double scale = main->devicePixelRatioF();
    const int side = MaxLogicalClientSide(scale);
    const int menuHeight = main->height() - main->Client->height();
    EXPECT_EQ(main->Client->size(), QSize(side, side)) << "at scale " << scale;
    EXPECT_EQ(main->size(), QSize(side, side + menuHeight));
    EXPECT_EQ(main->backingStore()->size(), main->size());
    const Surface& surface = main->WindowSurface();
    EXPECT_EQ(surface.Scale(), scale);
    EXPECT_LE(std::max(surface.Width(), surface.Height()), MaxClientSide);
    EXPECT_GT(std::min(surface.Width(), surface.Height()), MaxClientSide - scale);
  }
};

TEST_F(WindowSizeCap, ALargerNativeWindowIsAskedBackToTheCap) {
  WindowSystemResizes(QSize(32767, 32767));
  ExpectAtTheCap();
}

// Moved to a screen of twice the scale, a window at the cap shrinks to that screen's cap at
// once; moved back, it may grow to the first screen's cap again.
TEST_F(WindowSizeCap, FollowsTheScaleOfTheScreenTheWindowMovesTo) {
  QScreen* low = nullptr;
  QScreen* high = nullptr;
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->devicePixelRatio() == 1.0) {
      low = screen;
    } else if (screen->devicePixelRatio() == 2.0) {
      high = screen;
    }
  }
  if (low == nullptr || high == nullptr) {
    GTEST_SKIP() << "needs screens at 100 % and 200 % (ctest's app_window_size_cap_two_screens)";
  }
  main->setScreen(low);
  main->resize(32767, 32767);
  QCoreApplication::processEvents();
  ExpectAtTheCap();
  EXPECT_EQ(main->Client->width(), MaxClientSide);

  // Onto the other screen as a user moves it: its place there as well as its screen, since
  // newer Qt gives a window the screen its place lies on.
  main->setScreen(high);
  main->move(high->geometry().topLeft());
  QCoreApplication::processEvents();
  EXPECT_EQ(main->devicePixelRatioF(), 2.0);
  ExpectAtTheCap();

  main->setScreen(low);
  main->resize(32767, 32767);
  QCoreApplication::processEvents();
  ExpectAtTheCap();
  EXPECT_EQ(main->Client->width(), MaxClientSide);
}

}  // namespace
}  // namespace vscope::testing
