// The tools beside the plots: the Measurements window, the read-out under the pointer and the
// picture copied with Ctrl+C. None of them may change a pixel of the client area.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>
#include <QToolTip>
#include <vector>

#include "AppFixture.h"
#include "analysis/measure/MeasurementText.h"
#include "app/ClientArea.h"
#include "app/TFormMeasurements.h"
#include "capture/backends/sim/SimBackend.h"
#include "display/PlotReadout.h"

namespace vscope::testing {
namespace {

class MeasureTools : public AppFixture {
 protected:
  void SetUp() override {
    Create(CreateSimBackend());
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  }
  // Three frames of the test signals, then STOP.
  void CaptureThreeFrames() {
    Capture([&](uint64_t frames) {
      if (frames == 3) {
        main->BitBtnStart->click();
      }
    });
  }
  std::vector<uint32_t> SurfacePixels() const {
    const Surface& surface = main->WindowSurface();
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < surface.Height(); ++y) {
      for (int32_t x = 0; x < surface.Width(); ++x) {
        pixels.push_back(surface.Pixel(x, y));
      }
    }
    return pixels;
  }
};

TEST_F(MeasureTools, MenuItemFollowsTheVolumeControl) {
  const auto* options = qobject_cast<QMenu*>(main->MenuVolume->parent());
  ASSERT_NE(options, nullptr);
  const QList<QAction*> items = options->actions();
  ASSERT_GE(items.size(), 3);
  EXPECT_EQ(items[0], main->MenuVolume);
  EXPECT_EQ(items[1], main->MenuMeasure);
  EXPECT_EQ(main->MenuMeasure->text(), QStringLiteral("Measurements..."));
  EXPECT_EQ(items[2], main->MenuSettings);
}

// Opened after STOP, the window shows the last frame's figures, and opening it twice shows one
// window.
TEST_F(MeasureTools, WindowShowsTheLastFrameAfterStop) {
  CaptureThreeFrames();
  const std::vector<uint32_t> before = SurfacePixels();
  main->MenuMeasure->trigger();
  TFormMeasurements* window = main->FormMeasurements();
  ASSERT_NE(window, nullptr);
  main->MenuMeasure->trigger();
  EXPECT_EQ(main->FormMeasurements(), window);
  EXPECT_TRUE(window->isVisible());
  const std::vector<MeasurementLine> lines = MeasurementLines(MeasureWindows(*state));
  ASSERT_EQ(window->Rows().size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(window->Rows()[i].channel1->text().toStdString(), lines[i].channel1);
    EXPECT_EQ(window->Rows()[i].channel2->text().toStdString(), lines[i].channel2);
  }
  EXPECT_NE(window->Rows()[10].channel1->text(), QStringLiteral("none"));  // a frequency
  QApplication::processEvents();
  EXPECT_EQ(SurfacePixels(), before);
}

TEST_F(MeasureTools, HoverShowsAReadoutAndDrawsNothing) {
  CaptureThreeFrames();
  const std::vector<uint32_t> before = SurfacePixels();
  const QImage shown = main->Client->grab().toImage();
  struct Point {
    int x;
    int y;
  };
  const PlotRect time = state->TimeRect;
  const PlotRect freq = state->FreqRect;
  for (const Point p : {Point{(time.left + time.right) / 2, (time.top + time.bottom) / 2},
                        Point{(freq.left + freq.right) / 3, (freq.top + freq.bottom) / 2}}) {
    QTest::mouseMove(main->Client, QPoint(p.x, p.y));
    QApplication::processEvents();
    const std::optional<std::string> expected = PlotReadout(*state, main->Boxes(), p.x, p.y);
    ASSERT_TRUE(expected);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(QToolTip::text().toStdString(), *expected);
  }
  EXPECT_EQ(SurfacePixels(), before);
  EXPECT_EQ(main->Client->grab().toImage(), shown);
}

// Offscreen Qt keeps its own clipboard: the image there is the client area as drawn.
TEST_F(MeasureTools, CtrlCCopiesTheClientAreaAsDrawn) {
  CaptureThreeFrames();
  QApplication::clipboard()->clear();
  QTest::keyClick(main.get(), Qt::Key_C, Qt::ControlModifier);
  const QImage copied = QApplication::clipboard()->image();
  const QImage drawn = main->Client->grab().toImage();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.size(), drawn.size());
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32),
            drawn.convertToFormat(QImage::Format_RGB32));
  // Where no control covers it, the picture is the surface's own pixels.
  const Surface& surface = main->WindowSurface();
  const int x = (state->TimeRect.left + state->TimeRect.right) / 2;
  const int y = (state->TimeRect.top + state->TimeRect.bottom) / 2;
  EXPECT_EQ(copied.pixel(x, y) & 0xFFFFFFu, surface.Pixel(x, y));
}

}  // namespace
}  // namespace vscope::testing
