// While stopped, every slider move and check-box click redraws its plot at once, and what it
// leaves on the client area is exactly what a fresh start with the same positions and ticks
// paints first: no label, mark or trace of an earlier scale remains.
#include <QCheckBox>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/TrackBar.h"
#include "capture/backends/sim/SimBackend.h"

namespace vscope::testing {
namespace {

// One user action: a key on a slider ("AX", "AY", "FX", "FY") or a click on a box ("A1", "A2",
// "F1", "F2").
struct Action {
  std::string control;
  Qt::Key key = Qt::Key_unknown;
};

std::string Describe(const std::vector<Action>& actions) {
  std::string text;
  for (const Action& a : actions) {
    text += a.control;
    if (a.key != Qt::Key_unknown) {
      text += ":" + QKeySequence(a.key).toString().toStdString();
    }
    text += ' ';
  }
  return text;
}

// What the client area shows: the surface's pixels and the two count labels above it.
struct Picture {
  std::vector<uint32_t> pixels;
  int width = 0;
  QString timePoints;
  QString freqPoints;
};

class StoppedRedraw : public AppFixture {
 protected:
  std::array<TrackBar*, 4> Bars() const {
    return {main->TBarAX, main->TBarAY, main->TBarFX, main->TBarFY};
  }
  std::array<QCheckBox*, 4> Boxes() const {
    return {main->CheckBoxA1, main->CheckBoxA2, main->CheckBoxF1, main->CheckBoxF2};
  }

  // The same last frame in every window, so the traces have something to show at each scale.
  void GiveLastFrame() {
    for (int i = 0; i < WindowLength; ++i) {
      state->Ch1Samples[i] = static_cast<int16_t>(std::lround(30000.0 * std::sin(i * 0.031)));
      state->Ch2Samples[i] = static_cast<int16_t>(std::lround(9000.0 * std::sin(i * 0.27)) - 4000);
    }
    for (int b = 0; b < SpectrumLength; ++b) {
      state->Mag1[b] = static_cast<float>(20000.0 / (1.0 + std::abs(b - 40)));
      state->Mag2[b] = static_cast<float>(3000.0 / (1.0 + std::abs(b - 700) * 0.05));
    }
    state->FftBins = 2048;
    state->Trigger1 = 37;
    state->Trigger2 = 5;
  }

  // A new set of windows shown after the positions (through the INI file) and the ticks have
  // been set: its first paint.
  Picture FreshStart(const std::array<int, 4>& positions, const std::array<bool, 4>& ticks) {
    TearDown();
    QFile ini(IniPath());
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Scales]\r\nAX=%1\r\nAY=%2\r\nFX=%3\r\nFY=%4\r\n")
                  .arg(positions[0])
                  .arg(positions[1])
                  .arg(positions[2])
                  .arg(positions[3])
                  .toLatin1());
    ini.close();
    Create(CreateSimBackend());
    GiveLastFrame();
    for (size_t i = 0; i < 4; ++i) {
      Boxes()[i]->setChecked(ticks[i]);
    }
    main->show();
    return Take();
  }

  Picture Take() const {
    const Surface& surface = main->WindowSurface();
    return {
        std::vector<uint32_t>(surface.Bits(), surface.Bits() + surface.Width() * surface.Height()),
        surface.Width(), main->LabTimePoints->text(), main->LabFreqPoints->text()};
  }

  void Perform(const Action& a) {
    const std::array<std::string, 4> bars = {"AX", "AY", "FX", "FY"};
    const std::array<std::string, 4> boxes = {"A1", "A2", "F1", "F2"};
    for (size_t i = 0; i < 4; ++i) {
      if (a.control == bars[i]) {
        QTest::keyClick(Bars()[i], a.key);
      }
      if (a.control == boxes[i]) {
        Boxes()[i]->click();
      }
    }
  }

  // Runs the actions on a window shown at the default positions, then compares with a fresh
  // start at the positions and ticks they led to.
  void Check(const std::vector<Action>& actions) {
    SCOPED_TRACE(Describe(actions));
    TearDown();
    QFile::remove(IniPath());
    Create(CreateSimBackend());
    GiveLastFrame();
    main->show();
    for (const Action& a : actions) {
      Perform(a);
    }
    const Picture used = Take();
    std::array<int, 4> positions{};
    std::array<bool, 4> ticks{};
    for (size_t i = 0; i < 4; ++i) {
      positions[i] = Bars()[i]->Position();
      ticks[i] = Boxes()[i]->isChecked();
    }
    const Picture fresh = FreshStart(positions, ticks);

    EXPECT_EQ(used.timePoints, fresh.timePoints);
    EXPECT_EQ(used.freqPoints, fresh.freqPoints);
    ASSERT_EQ(used.pixels.size(), fresh.pixels.size());
    const int width = used.width;
    const int height = static_cast<int>(used.pixels.size()) / std::max(width, 1);
    int differing = 0;
    std::string first;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const size_t p = static_cast<size_t>(y) * static_cast<size_t>(width) + x;
        // The background's one-pixel outline takes the pen of the last bevel drawn: black in a
        // window whose first paint came before any bevel, the outermost bevel grey in a fresh
        // start that drew its stored scales' bevels before its first paint. That much of the
        // outline is history by design.
        const bool outline = x == 0 || y == 0 || x == width - 1 || y == height - 1;
        const bool penHistory =
            outline && used.pixels[p] == 0x000000 && fresh.pixels[p] == 0xfafafa;
        if (used.pixels[p] != fresh.pixels[p] && !penHistory) {
          if (differing++ == 0) {
            first = std::to_string(x) + ", " + std::to_string(y);
          }
        }
      }
    }
    EXPECT_EQ(differing, 0) << "first at " << first;
  }
};

TEST_F(StoppedRedraw, EachControlAloneRedrawsItsPlotAtOnce) {
  const std::vector<std::vector<Action>> cases = {
      {{"F2"}},
      {{"F1"}},
      {{"A1"}},
      {{"A2"}},
      {{"AX", Qt::Key_End}},
      {{"AY", Qt::Key_Right}},
      {{"FX", Qt::Key_PageDown}},
      {{"FY", Qt::Key_End}},
      {{"F2"}, {"F2"}},
      {{"FX", Qt::Key_End}, {"FX", Qt::Key_Home}},
  };
  for (const auto& actions : cases) {
    Check(actions);
  }
}

TEST_F(StoppedRedraw, AnySequenceOfMovesAndClicksEndsAsAFreshStartWould) {
  const std::array<std::string, 8> controls = {"AX", "AY", "FX", "FY", "A1", "A2", "F1", "F2"};
  const std::array<Qt::Key, 6> keys = {Qt::Key_Right, Qt::Key_Left,     Qt::Key_Home,
                                       Qt::Key_End,   Qt::Key_PageDown, Qt::Key_PageUp};
  std::mt19937 random(20261217);
  for (int sequence = 0; sequence < 24; ++sequence) {
    std::vector<Action> actions(1 + random() % 8);
    for (Action& a : actions) {
      a.control = controls[random() % controls.size()];
      if (a.control[1] == 'X' || a.control[1] == 'Y') {
        a.key = keys[random() % keys.size()];
      }
    }
    Check(actions);
  }
}

}  // namespace
}  // namespace vscope::testing
