// The main window held to the client area's cap when the window system resizes it past the
// cap itself (no window manager enforcing the size hints): the widget never takes the larger
// size, and the window is asked back to the allowed one.

#include <QCoreApplication>
#include <QWindow>

#include "AppFixture.h"
#include "app/ClientArea.h"
#include "capture/backends/sim/SimBackend.h"

namespace vscope::testing {
namespace {

class WindowSizeCap : public AppFixture {
 protected:
  void SetUp() override {
    Create(CreateSimBackend());
    main->show();
  }
  // The native window takes `size` as the window system would give it, past the widget's
  // maximum: the offscreen platform's windows take any size they are asked for.
  void WindowSystemResizes(QSize size) {
    main->windowHandle()->resize(size);
    QCoreApplication::processEvents();
  }
};

TEST_F(WindowSizeCap, ALargerNativeWindowIsAskedBackToTheCap) {
  const int menuHeight = main->height() - main->Client->height();
  WindowSystemResizes(QSize(9000, 9100));
  EXPECT_EQ(main->size(), QSize(8192, 8192 + menuHeight));
  EXPECT_EQ(main->Client->size(), QSize(8192, 8192));
  EXPECT_EQ(main->WindowSurface().Width(), 8192);
}

}  // namespace
}  // namespace vscope::testing
