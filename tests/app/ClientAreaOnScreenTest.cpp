// What the window's backing store holds of the client area, which is what reaches the screen:
// the surface's pixels, opaque, by either route (paint event or frame), also right after a
// change of size during a capture.

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QScreen>
#include <QWindow>

#include "AppFixture.h"
#include "app/CaptionButton.h"
#include "app/ClientArea.h"
#include "capture/backends/sim/SimBackend.h"

namespace vscope::testing {
namespace {

class ClientAreaOnScreen : public AppFixture {
 protected:
  void SetUp() override {
    Create(CreateSimBackend());
    main->show();
  }

  // The whole window as its backing store holds it.
  QImage Store() const {
    return main->screen()
        ->grabWindow(main->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  // Pixels of the client area, outside the panels (which paint themselves), whose top byte in
  // the store is not 0xFF: a store with an alpha channel would show them transparent.
  int Transparent(const QImage& store) const {
    const QPoint offset = main->Client->mapTo(main.get(), QPoint(0, 0));
    int transparent = 0;
    for (int y = 0; y < main->Client->height(); ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(store.constScanLine(y + offset.y()));
      for (int x = 0; x < main->Client->width(); ++x) {
        transparent += !UnderPanel(x, y) && (row[x + offset.x()] >> 24) != 0xFF ? 1 : 0;
      }
    }
    return transparent;
  }

  bool UnderPanel(int x, int y) const {
    return main->PanelTime->geometry().contains(x, y) ||
           main->PanelFreq->geometry().contains(x, y) ||
           main->PanelControl->geometry().contains(x, y);
  }

  // Pixels of the client area, outside the panels (which paint themselves), where the store
  // differs from the surface; a store of the wrong size differs everywhere.
  int Wrong(const QImage& store) const {
    const Surface& surface = main->WindowSurface();
    const QPoint offset = main->Client->mapTo(main.get(), QPoint(0, 0));
    const QSize client = main->Client->size();
    if (store.size() != main->size() || surface.Width() != client.width() ||
        surface.Height() != client.height()) {
      return client.width() * client.height();
    }
    int wrong = 0;
    for (int y = 0; y < client.height(); ++y) {
      for (int x = 0; x < client.width(); ++x) {
        const bool covered = UnderPanel(x, y);
        const uint32_t drawn = surface.Bits()[y * (surface.BytesPerLine() / 4) + x];
        wrong +=
            !covered && ((store.pixel(x + offset.x(), y + offset.y()) ^ drawn) & 0xFFFFFFu) ? 1 : 0;
      }
    }
    return wrong;
  }
};

// The first paint and then the frames, which go to the store without a paint event.
TEST_F(ClientAreaOnScreen, EveryPixelIsOpaqueByEitherRoute) {
  QApplication::processEvents();
  EXPECT_EQ(Transparent(Store()), 0) << "after the first paint";
  Capture([&](uint64_t frames) {
    if (frames == 4) {
      main->BitBtnStart->click();
    }
  });
  EXPECT_GE(main->Client->ShownDirectly(), 3u);
  EXPECT_EQ(Transparent(Store()), 0) << "after the frames";
}

// Larger, smaller, larger again: after each change the next frame, whatever route it takes
// to the screen, shows the client area at the new size.
TEST_F(ClientAreaOnScreen, EveryFrameAfterAChangeOfSizeShowsTheNewSizeWhole) {
  const QSize sizes[] = {{main->width() + 57, main->height() + 31},
                         {main->width() - 40, main->height() - 10},
                         {main->width() + 301, main->height() + 123}};
  size_t next = 0;
  uint64_t resizedAt = 0, checked = 0;
  int wrong = 0;
  Capture([&](uint64_t frames) {
    if (resizedAt != 0 && frames > resizedAt && checked < frames) {
      // The first frame after the change has reached the store.
      checked = frames;
      const int w = Wrong(Store());
      EXPECT_EQ(w, 0) << "frame " << frames << " after a change to " << main->width() << " x "
                      << main->height();
      wrong += w;
      resizedAt = 0;
    }
    if (resizedAt == 0 && frames >= 3 * (next + 1) && next < std::size(sizes)) {
      main->resize(sizes[next++]);
      resizedAt = frames;
    }
    if (next == std::size(sizes) && resizedAt == 0) {
      main->BitBtnStart->click();
    }
  });
  EXPECT_EQ(next, std::size(sizes));
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace vscope::testing
