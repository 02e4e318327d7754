// The main window shown natively on a real Wayland compositor that never activates it (weston,
// headless, no seat): what the compositor shows of the client area, read back from its output,
// is the surface's pixels from the first paint on and through a capture.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <functional>

#include "MainWindowOnWeston.h"
#include "app/ClientArea.h"

namespace vscope::testing {
namespace {

using WindowOnWeston = MainWindowOnWeston;

TEST_F(WindowOnWeston, TheFirstPaintShowsTheClientArea) {
  EXPECT_EQ(Differences(main->Client->rect()), 0);
}

// The frames go to the compositor without a paint event, on the plots' own layers; each one it
// shows is whole.
TEST_F(WindowOnWeston, EveryFrameShownDuringACaptureIsTheDrawnOne) {
  EXPECT_EQ(PlotDifferencesDuringACapture(), (std::vector<int>{0, 0}));
  EXPECT_GE(main->Client->ShownDirectly(), 6u);
  EXPECT_GE(main->Client->ShownOnLayers(), 6u);
}

// The plots' layers stand on the window's Wayland surface at the plots' places. A new layout
// moves the plots, a hidden window loses its surface (a layer left on it is a protocol error
// that ends the program), and a channel switched redraws the plots with their scales, on the
// layers and on the window's own surface. After each, the layers stand where the plots now are
// and show what the surface holds.
TEST_F(WindowOnWeston, FramesAfterTheWindowChangesAreTheDrawnOnes) {
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  const std::vector<Change> changes = {
      // Smaller, so that it stays on the output wherever the compositor put it.
      {"a smaller window", [&] { main->resize(main->size() - QSize(50, 15)); }},
      {"hidden and shown again",
       [&] {
         main->hide();
         main->show();
         ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const uint64_t layersBefore = main->Client->ShownOnLayers();
    // Three steps, a few frames apart: the change, the switch, the look.
    int step = 0;
    uint64_t stepAt = 0;
    bool waiting = false;  // the change waits for the compositor, and the capture goes on
    int differences = -1;
    Capture([&](uint64_t frames) {
      if (waiting || frames < stepAt + 3) {
        return;
      }
      stepAt = frames;
      switch (step++) {
        case 0:
          waiting = true;
          change.apply();
          waiting = false;
          stepAt = main->Engine().FramesShown();
          break;
        case 1:
          main->CheckBoxA1->click();
          main->CheckBoxF1->click();
          break;
        case 2:
          QTest::qWait(50);
          differences = Differences(main->Client->rect());
          main->BitBtnStart->click();
          break;
        default:
          break;
      }
    });
    EXPECT_EQ(differences, 0);
    EXPECT_GE(main->Client->ShownOnLayers(), layersBefore + 6);
  }
}

}  // namespace
}  // namespace vscope::testing
