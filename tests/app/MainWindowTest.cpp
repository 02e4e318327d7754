/*
 * Tests the program's entry and the main window, mostly on the simulated device: the caption and
 * counts at start, stored scales taking effect before the first paint, the sliders' tables and
 * firing rules, starting, stopping, closing and resizing during a capture, frames reaching the
 * backing store, the 8192 limit and the check boxes. Most tests create the windows through
 * AppFixture and show the main window first. Captures run through Capture, whose step ends each
 * run by clicking START again or by closing the window.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "AppFixture.h"
#include "app/ClientArea.h"
#include "app/ProgramEntry.h"
#include "app/TrackBar.h"
#include "capture/backends/none/NoDeviceBackend.h"
#include "capture/backends/sim/SimBackend.h"
#include "display/Colors.h"

namespace vscope::testing {
namespace {

TEST(ProgramEntry, WithoutADeviceSaysSoAndEndsWithoutAWindow) {
  QueuedRecordingService none(CreateNoDeviceBackend());
  RecordingMessages messages;
  // With no device the program returns 0 after one message and leaves no top-level window behind.
  EXPECT_EQ(RunProgram(none, messages, "/nonexistent/vantor-scope"), 0);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, QStringLiteral("No Input Audio Devices"));
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST(ProgramEntry, NamesItselfToTheDesktopAndEndsWhenTheMainWindowCloses) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QueuedRecordingService sim(CreateSimBackend());
  RecordingMessages messages;
  QString caption;
  // Runs once RunProgram's event loop is going: it finds the main window, notes its caption and
  // closes it, which is what lets RunProgram return.
  QTimer::singleShot(0, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* main = qobject_cast<TFormMain*>(widget)) {
        caption = main->windowTitle();
        main->close();
      }
    }
  });
  // The path is given in the file system's encoding as a C string, as the program's own argument
  // would be.
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("vantor-scope")));
  EXPECT_EQ(RunProgram(sim, messages, path.constData()), 0);
  EXPECT_EQ(caption, QStringLiteral("Vantor Scope - Simulated Signal Generator"));
  EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("vantor-scope"));
  EXPECT_TRUE(QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName())
      << "a display name would be appended to every caption";
  EXPECT_TRUE(messages.shown.empty());
}

struct StartCase {
  const char* label;
  const char* name;
  uint32_t formats;
  const char* samples;
  // Test listings show the case's name rather than its bytes.
  friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.label; }
};

class StartState : public AppFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartState, CaptionAndCounts) {
  const StartCase& c = GetParam();
  Create(SingleDeviceBackend(c.name, c.formats));
  // The caption is already set from the device name before the window is shown.
  EXPECT_EQ(main->windowTitle(), QStringLiteral("Vantor Scope - %1").arg(c.name));
  EXPECT_EQ(main->LabTimePoints->text(), QStringLiteral("Displayed Samples - %1").arg(c.samples));
  EXPECT_EQ(main->LabFreqPoints->text(), QStringLiteral("Displayed Harmonics - 1858"));
  EXPECT_TRUE(state->SyncCh1);

  main->show();
  // The plot rectangle follows the client width: 694 - 15 gives the right edge 679, as 800 gives
  // 785 and 8192 gives 8177 in later tests.
  EXPECT_EQ(main->Client->size(), QSize(694, 508));
  EXPECT_EQ(main->LabTimePoints->text(), QStringLiteral("Displayed Samples - %1").arg(c.samples));
  EXPECT_EQ(state->TimeRect, (PlotRect{205, 679, 15, 224}));
  EXPECT_TRUE(messages.shown.empty());
}

// 551 is half of 1102, as 22050 is half of 44100; the case with no rate shows 0 samples.
INSTANTIATE_TEST_SUITE_P(Devices, StartState,
                         ::testing::Values(StartCase{"Rate44100", "Both Rates", 0x880, "1102"},
                                           StartCase{"Rate22050", "Low Rate", 0x80, "551"},
                                           StartCase{"NoRate", "Mono Only", 0x8, "0"}),
                         [](const auto& p) { return std::string(p.param.label); });

// The stored positions take effect before the first paint, so it draws each plot's labels
// once, at the stored scale: painting again changes nothing.
using FirstShow = AppFixture;

TEST_F(FirstShow, StoredScalesApplyBeforeTheFirstPaint) {
  Create(CreateSimBackend());
  QFile ini(IniPath());
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // Written after Create but before show, so the scales are read at the first showing; AX=4 gives
  // 1 ms, the same as slider position 4 below.
  ini.write("[Scales]\r\nAX=4\r\nFX=3\r\n");
  ini.close();
  main->show();
  EXPECT_EQ(state->TimeBaseMs, 1.0f);
  const Surface& surface = main->WindowSurface();
  // Snapshot of the first paint, Width × Height words from the start of the bits.
  const std::vector<uint32_t> first(surface.Bits(),
                                    surface.Bits() + surface.Width() * surface.Height());
  main->FormPaint();
  // A second paint must leave every word as it was.
  EXPECT_TRUE(std::equal(first.begin(), first.end(), surface.Bits()));
}

class MainWindow : public AppFixture {
 protected:
  void SetUp() override {
    Create(CreateSimBackend());
    main->show();
  }
};

TEST_F(MainWindow, SlidersSetTheirScalesThroughTheTables) {
  struct Case {
    TrackBar* bar;
    int position;
    std::function<double()> value;
    double expected;
  };
  // The cases run in order on shared bars. Positions out of range are clamped, so FX at 9 lands at
  // 5 with the same 1 kHz span, and FY at 0 lands at 1 with 100 %, as the checks after the loop
  // confirm.
  const Case cases[] = {
      {main->TBarAX, 4, [&] { return state->TimeBaseMs; }, 1.0},
      {main->TBarAX, 7, [&] { return state->TimeBaseMs; }, 0.1f},
      {main->TBarAY, 3, [&] { return state->TimeAmpPercent; }, 20},
      {main->TBarFX, 5, [&] { return state->FreqSpanKHz; }, 1},
      {main->TBarFX, 9, [&] { return state->FreqSpanKHz; }, 1},
      {main->TBarFY, 2, [&] { return state->FreqAmpPercent; }, 50},
      {main->TBarFY, 0, [&] { return state->FreqAmpPercent; }, 100},
  };
  for (const Case& c : cases) {
    c.bar->SetPosition(c.position);
    EXPECT_EQ(c.value(), c.expected) << "position " << c.position;
  }
  EXPECT_EQ(main->TBarFX->Position(), 5);
  EXPECT_EQ(main->TBarFY->Position(), 1);
  // These counts follow from the last positions set: FX at 5 and AX at 7.
  EXPECT_EQ(main->LabFreqPoints->text(), QStringLiteral("Displayed Harmonics - 93"));
  EXPECT_EQ(main->LabTimePoints->text(), QStringLiteral("Displayed Samples - 44"));
}

TEST_F(MainWindow, SliderFiringRules) {
  TrackBar* bar = main->TBarAX;
  QSignalSpy fired(bar, &TrackBar::Change);
  bar->setFocus();
  // From position 1 to 2, which gives 5 ms.
  QTest::keyClick(bar, Qt::Key_Right);  // the step and the end of the key press
  EXPECT_EQ(fired.count(), 2);
  EXPECT_EQ(bar->Position(), 2);
  EXPECT_EQ(state->TimeBaseMs, 5.0f);
  QTest::keyClick(bar, Qt::Key_Home);  // at the end already: both notifications still fire
  QTest::keyClick(bar, Qt::Key_Home);
  // Two notifications per press: 2 for Right, then 2 for each Home, 6 in all.
  EXPECT_EQ(fired.count(), 6);
  // PageDown moves two steps here, from 1, where Home left the bar, to 3.
  QTest::keyClick(bar, Qt::Key_PageDown);
  EXPECT_EQ(bar->Position(), 3);

  fired.clear();
  bar->SetPosition(3);  // no change, no handler
  EXPECT_EQ(fired.count(), 0);
  bar->SetPosition(0);
  // The bar's range is 1 to 7. Of the three calls, 0 fires, moving from 3 to 1, and 9 fires,
  // moving to 7; 12 clamps to 7, which is no change, so the count is 2.
  EXPECT_EQ(bar->Position(), 1);
  bar->SetPosition(9);
  EXPECT_EQ(bar->Position(), 7);
  bar->SetPosition(12);
  EXPECT_EQ(fired.count(), 2);
  EXPECT_EQ(state->TimeBaseMs, 0.1f);
}

// Rows of the plot on which the colour appears: a flat trace of silence covers one.
int RowsShowing(const Surface& surface, const PlotRect& r, Rgb colour) {
  // Counts each row once, at its first pixel of the colour; both bounds of the rectangle are
  // included.
  int rows = 0;
  for (int32_t y = r.top; y <= r.bottom; ++y) {
    for (int32_t x = r.left; x <= r.right; ++x) {
      if (surface.Pixel(x, y) == colour) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

bool PlotShows(const Surface& surface, const PlotRect& r, Rgb colour) {
  for (int32_t y = r.top; y <= r.bottom; ++y) {
    for (int32_t x = r.left; x <= r.right; ++x) {
      if (surface.Pixel(x, y) == colour) {
        return true;
      }
    }
  }
  return false;
}

TEST_F(MainWindow, StartDrawsFramesAndStopEndsTheRun) {
  const Surface& surface = main->WindowSurface();
  // Before any frame, silence draws a flat yellow trace on a single row.
  EXPECT_EQ(RowsShowing(surface, state->TimeRect, Yellow), 1);  // silence before the first frame
  std::vector<QString> colours;
  Capture([&](uint64_t frames) {
    if (frames == 1) {
      EXPECT_EQ(main->BitBtnStart->text(), QStringLiteral("STOP"));
      EXPECT_FALSE(settings->CmbBoxInDev->isEnabled());
      // The flashing leaves the button's palette alone: a new palette on every tick would
      // leave a stale button face in the style's pixmap cache each time.
      const qint64 face = main->BitBtnStart->palette().cacheKey();
      for (int tick = 0; tick < 3; ++tick) {
        // Timer ticks are called directly, three of them, and the caption colour alternates black,
        // red, black.
        main->Timer1Timer();
        colours.push_back(main->BitBtnStart->CaptionColour().name());
      }
      EXPECT_EQ(main->BitBtnStart->palette().cacheKey(), face);
    }
    if (frames == 12) {
      main->BitBtnStart->click();
    }
  });
  EXPECT_EQ(colours, (std::vector<QString>{"#000000", "#ff0000", "#000000"}));
  EXPECT_GE(main->Engine().FramesShown(), 12u);
  EXPECT_FALSE(state->Recording);
  EXPECT_FALSE(main->Engine().DeviceOpen());
  EXPECT_EQ(main->BitBtnStart->text(), QStringLiteral("START"));
  EXPECT_EQ(main->BitBtnStart->CaptionColour(), QColor(Qt::black));
  EXPECT_TRUE(settings->CmbBoxInDev->isEnabled());
  // The simulated signals reached both plots on the window surface.
  EXPECT_GT(RowsShowing(surface, state->TimeRect, Yellow), 20);
  EXPECT_GT(RowsShowing(surface, state->TimeRect, Lime), 20);
  EXPECT_GT(RowsShowing(surface, state->FreqRect, Yellow), 20);
  EXPECT_GT(RowsShowing(surface, state->FreqRect, Lime), 20);
}

TEST_F(MainWindow, ClosingDuringACaptureStopsTheRunAndStoresTheScales) {
  // Only FY moves from the stored default of 1, so the INI checked at the end shows FY=3 and every
  // other scale at 1.
  main->TBarFY->SetPosition(3);
  bool closed = false;
  Capture([&](uint64_t frames) {
    if (frames == 3 && !closed) {
      closed = true;
      // Closed from inside a pass: Recording clears at once, but the device stays open until that
      // pass finishes.
      EXPECT_TRUE(main->close());
      EXPECT_FALSE(state->Recording);
      EXPECT_TRUE(main->Engine().DeviceOpen());  // the pass still finishes first
    }
  });
  EXPECT_FALSE(main->isVisible());
  EXPECT_FALSE(main->Engine().DeviceOpen());
  QFile ini(IniPath());
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  // Exact bytes, with CRLF line ends and the keys in AX, AY, FX, FY order.
  EXPECT_EQ(ini.readAll(), QByteArray("[Scales]\r\nAX=1\r\nAY=1\r\nFX=1\r\nFY=3\r\n"));
}

TEST_F(MainWindow, ResizingDuringACaptureLaysTheWindowOutAnew) {
  // The menu's height is taken as the difference, so that the resize below gives a client area of
  // exactly 800 × 600.
  const int menuHeight = main->height() - main->Client->height();
  bool resized = false;
  Capture([&](uint64_t frames) {
    if (frames == 2 && !resized) {
      resized = true;
      main->resize(800, 600 + menuHeight);
    }
    if (frames == 6) {
      main->BitBtnStart->click();
    }
  });
  EXPECT_EQ(main->Client->size(), QSize(800, 600));
  EXPECT_EQ(main->WindowSurface().Width(), 800);
  EXPECT_EQ(state->TimeRect, (PlotRect{205, 785, 15, 270}));
  EXPECT_EQ(state->FreqRect.bottom, 570);
  EXPECT_EQ(state->TimeBitmap.Width(), 581);
  EXPECT_TRUE(PlotShows(main->WindowSurface(), state->FreqRect, Yellow));
  // The frequency panel's height follows the client height: 600 - 10 - 320 = 270.
  EXPECT_EQ(main->PanelFreq->height(), 600 - 10 - 320);
}

// The client area as the window's backing store holds it, which is what reaches the screen.
QImage OnScreen(TFormMain& main) {
  const QImage window =
      main.screen()->grabWindow(main.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  // Cuts the client rectangle out of the whole-window grab, at the client's offset inside the
  // window.
  return window.copy(QRect(main.Client->mapTo(&main, QPoint(0, 0)), main.Client->size()));
}

// Pixels inside `r` where the screen differs from the surface (the unused top byte aside).
int Differences(const QImage& screen, const Surface& surface, const PlotRect& r) {
  int differences = 0;
  // Stops one short of the right and bottom edges, whereas RowsShowing includes them.
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      // Rows are BytesPerLine / 4 words apart; the XOR masked to 0xFFFFFF compares only the colour
      // bytes.
      const uint32_t drawn = surface.Bits()[y * (surface.BytesPerLine() / 4) + x];
      differences += ((screen.pixel(x, y) ^ drawn) & 0xFFFFFFu) != 0 ? 1 : 0;
    }
  }
  return differences;
}

// Frames go onto the window's backing store without a paint event, each one whole, also
// after a resize during the run.
TEST_F(MainWindow, EveryFrameReachesTheScreenAsDrawn) {
  uint64_t compared = 0;
  int differences = 0;
  bool resized = false;
  Capture([&](uint64_t frames) {
    // Compares the screen once per new frame, not on every pass.
    if (frames > compared) {
      compared = frames;
      const QImage screen = OnScreen(*main);
      differences += Differences(screen, main->WindowSurface(), state->TimeRect) +
                     Differences(screen, main->WindowSurface(), state->FreqRect);
    }
    if (frames == 4 && !resized) {
      resized = true;
      main->resize(main->width() + 57, main->height() + 31);
    }
    if (frames == 10) {
      main->BitBtnStart->click();
    }
  });
  EXPECT_GE(compared, 10u);
  EXPECT_EQ(differences, 0);
  // At least 8 of the 10 frames went to the store without a paint event.
  EXPECT_GE(main->Client->ShownDirectly(), 8u);
}

// A widget lying over a plot keeps its pixels: the frames then go through paint events.
TEST_F(MainWindow, AWidgetOverAPlotKeepsItsPixels) {
  // The panel is moved over the frequency plot, and processEvents paints it there before the
  // snapshot.
  main->PanelFreq->move(state->FreqRect.left + 20, state->FreqRect.top + 20);
  QApplication::processEvents();
  const QRect panel(main->PanelFreq->geometry());
  const QImage before = OnScreen(*main).copy(panel);
  Capture([&](uint64_t frames) {
    if (frames == 4) {
      main->BitBtnStart->click();
    }
  });
  EXPECT_GE(main->Engine().FramesShown(), 4u);
  // With a widget over a plot, no frame is shown directly.
  EXPECT_EQ(main->Client->ShownDirectly(), 0u);
  EXPECT_TRUE(OnScreen(*main).copy(panel) == before);
  EXPECT_TRUE(PlotShows(main->WindowSurface(), state->FreqRect, Yellow));
}

TEST_F(MainWindow, ClientAreaStopsAt8192Square) {
  const int menuHeight = main->height() - main->Client->height();
  // A request of 32767 square is clamped to 8192 square for the client area.
  main->resize(32767, 32767);
  EXPECT_EQ(main->Client->size(), QSize(8192, 8192));
  // The window around it stops there too, so that its backing store does.
  EXPECT_EQ(main->size(), QSize(8192, 8192 + menuHeight));
  EXPECT_EQ(main->WindowSurface().Width(), 8192);
  EXPECT_EQ(main->WindowSurface().Height(), 8192);
  EXPECT_EQ(state->TimeRect.right, 8192 - 15);
  main->resize(900, 700);
  EXPECT_EQ(main->WindowSurface().Width(), 900);
}

TEST_F(MainWindow, CheckBoxesUseTheWindowFontAndShowTheirWholeText) {
  struct Placement {
    QCheckBox* box;
    QPoint formTopLeft;
  };
  // Each entry pairs a box with its top-left on the form; the height of 13 is used in the centring
  // check below.
  const Placement placements[] = {{main->CheckBoxA1, {32, 44}},
                                  {main->CheckBoxA2, {90, 46}},
                                  {main->CheckBoxF1, {22, 48}},
                                  {main->CheckBoxF2, {94, 48}}};
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.box->text().toStdString() + " at " + std::to_string(p.formTopLeft.x()));
    const QFontInfo font(p.box->font());
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(font.pixelSize(), 11);
    // Grown where the text or the indicator needs it, to the right and evenly up and down,
    // so the text stays on the form's line (boxes 13 pixels high).
    const QRect r = p.box->geometry();
    EXPECT_EQ(r.left(), p.formTopLeft.x());
    // Compares doubled centres so that halves stay whole: for CheckBoxA1 the form gives 2 * 44 +
    // 13 = 101, and a 17-pixel box at top 42 gives 2 * 42 + 17 = 101.
    EXPECT_LE(std::abs(2 * r.top() + r.height() - (2 * p.formTopLeft.y() + 13)), 1);
    EXPECT_GE(r.width(), p.box->sizeHint().width());
    EXPECT_GE(r.height(), p.box->sizeHint().height());
    EXPECT_TRUE(p.box->parentWidget()->rect().contains(r));
  }
  EXPECT_FALSE(main->CheckBoxA1->geometry().intersects(main->CheckBoxA2->geometry()));
  EXPECT_FALSE(main->CheckBoxF1->geometry().intersects(main->CheckBoxF2->geometry()));
}

TEST_F(MainWindow, CheckBoxesRedrawTheirPlot) {
  main->CheckBoxA1->click();
  main->CheckBoxA2->click();
  // With both boxes unchecked, no yellow remains in the time plot.
  EXPECT_FALSE(PlotShows(main->WindowSurface(), state->TimeRect, Yellow));
  main->CheckBoxA1->click();
  EXPECT_TRUE(PlotShows(main->WindowSurface(), state->TimeRect, Yellow));
  // Checking A1 alone brings back yellow but no lime, so A1 governs the yellow trace here.
  EXPECT_FALSE(PlotShows(main->WindowSurface(), state->TimeRect, Lime));
}

}  // namespace
}  // namespace vscope::testing
