// The real program under Xvfb, recording the test server's tone through ALSA: START is pressed
// where the layout puts it, and screenshots are taken until both plots show the tone.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cmath>
#include <optional>

#include "realaudio/SoundServer.h"
#include "realaudio/Tone.h"

namespace vscope::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(30);

// The default client area and where the layout puts things in it.
constexpr int kClientHeight = 508;
constexpr int kStartX = 10 + 44 + 75 / 2;  // PanelControl left + button left + half its width
constexpr int kStartY = 229 + 6 + 27 / 2;  // PanelControl top + button top + half its height
constexpr int kFreqLeft = 205, kFreqRight = 679, kFreqTop = 274, kFreqBottom = 478;
constexpr int kTimeLeft = 205, kTimeRight = 679, kTimeTop = 15, kTimeBottom = 224;

// Runs a program from an argument list and returns its standard output, or nothing when it
// fails.
std::optional<QByteArray> RunTool(const QString& program, const QStringList& arguments,
                                  const QProcessEnvironment& env) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(program, arguments);
  if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    return std::nullopt;
  }
  return process.readAllStandardOutput();
}

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

std::optional<Geometry> ParseGeometry(const QByteArray& shell) {
  Geometry g;
  int found = 0;
  for (const QByteArray& line : shell.split('\n')) {
    const QList<QByteArray> pair = line.split('=');
    if (pair.size() != 2) {
      continue;
    }
    const int value = pair[1].trimmed().toInt();
    if (pair[0] == "X")
      g.x = value, ++found;
    if (pair[0] == "Y")
      g.y = value, ++found;
    if (pair[0] == "WIDTH")
      g.width = value, ++found;
    if (pair[0] == "HEIGHT")
      g.height = value, ++found;
  }
  return found == 4 ? std::optional(g) : std::nullopt;
}

// The column of the plot in which the colour reaches highest, and that height in rows.
struct Peak {
  int column = -1;
  int rowsAboveBottom = 0;
};

Peak HighestColumn(const QImage& client, QRgb colour) {
  Peak peak;
  for (int x = kFreqLeft; x <= kFreqRight; ++x) {
    for (int y = kFreqTop; y <= kFreqBottom; ++y) {
      if ((client.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
        if (kFreqBottom - y > peak.rowsAboveBottom) {
          peak = {x - kFreqLeft, kFreqBottom - y};
        }
        break;
      }
    }
  }
  return peak;
}

int RowsShowing(const QImage& client, QRgb colour) {
  int rows = 0;
  for (int y = kTimeTop; y <= kTimeBottom; ++y) {
    for (int x = kTimeLeft; x <= kTimeRight; ++x) {
      if ((client.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

// Where a tone's peak lies in the 20 kHz span of a 474-pixel-wide plot.
int ColumnOf(double hz) {
  return static_cast<int>(std::lround(hz * 474.0 / 20000.0));
}

class ProgramOnRealTone : public RealAudioTest {
 protected:
  void SetUp() override {
    RealAudioTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    ASSERT_TRUE(dir_.isValid());
    env_ = QProcessEnvironment::systemEnvironment();
    env_.remove(QStringLiteral("VANTOR_SCOPE_AUDIO"));  // the default: the sound server
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    StartXvfb();
  }

  void TearDown() override {
    if (program_.state() != QProcess::NotRunning) {
      program_.kill();
      program_.waitForFinished(5000);
    }
    if (xvfb_.state() != QProcess::NotRunning) {
      xvfb_.terminate();
      xvfb_.waitForFinished(5000);
    }
  }

  void StartXvfb() {
    // Xvfb picks a free display itself and names it on its standard output, so parallel runs
    // never share one.
    xvfb_.start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                 QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                 QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb_.waitForStarted(10000));
    const auto end = Clock::now() + kDeadline;
    QByteArray number;
    while (!number.endsWith('\n')) {
      ASSERT_LT(Clock::now(), end) << "Xvfb named no display";
      xvfb_.waitForReadyRead(200);
      number += xvfb_.readAllStandardOutput();
    }
    display_ = QStringLiteral(":%1").arg(number.trimmed().toInt());
    env_.insert(QStringLiteral("DISPLAY"), display_);
  }

  std::optional<QImage> Screenshot() {
    const auto png =
        RunTool(QStringLiteral("import"),
                {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")}, env_);
    QImage image;
    if (!png || !image.loadFromData(*png, "PNG")) {
      return std::nullopt;
    }
    return image;
  }

  QTemporaryDir dir_;
  QProcessEnvironment env_;
  QString display_;
  QProcess xvfb_;
  QProcess program_;
};

TEST_F(ProgramOnRealTone, PlotsShowTheToneAfterStart) {
  // A copy of the program of its own, so that its INI file lands in the test's folder.
  const QString program = dir_.filePath(QStringLiteral("vantor-scope"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VS_PROGRAM), program));
  program_.setProcessEnvironment(env_);
  program_.start(program, {});
  ASSERT_TRUE(program_.waitForStarted(10000));

  QByteArray window;
  auto end = Clock::now() + kDeadline;
  while (true) {
    const auto found = RunTool(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
         // The default input is the sound server's default source.
         QStringLiteral("^Vantor Scope - Monitor of Scope Tone A$")},
        env_);
    if (found && !found->trimmed().isEmpty()) {
      window = found->trimmed().split('\n').first();
      break;
    }
    ASSERT_LT(Clock::now(), end) << "no main window; program output: "
                                 << program_.readAllStandardError().toStdString();
    QThread::msleep(200);
  }
  const auto shell = RunTool(
      QStringLiteral("xdotool"),
      {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromLatin1(window)},
      env_);
  ASSERT_TRUE(shell);
  const auto g = ParseGeometry(*shell);
  ASSERT_TRUE(g);
  const int clientLeft = g->x;
  const int clientTop = g->y + g->height - kClientHeight;

  ASSERT_TRUE(
      RunTool(QStringLiteral("xdotool"),
              {QStringLiteral("mousemove"), QString::number(clientLeft + kStartX),
               QString::number(clientTop + kStartY), QStringLiteral("click"), QStringLiteral("1")},
              env_));

  const int leftColumn = ColumnOf(kLeftHz);
  const int rightColumn = ColumnOf(kRightHz);
  Peak yellow, lime;
  int yellowRows = 0, limeRows = 0;
  bool shown = false;
  end = Clock::now() + kDeadline;
  while (!shown && Clock::now() < end) {
    QThread::msleep(300);
    const auto screen = Screenshot();
    if (!screen) {
      continue;
    }
    const QImage client = screen->copy(clientLeft, clientTop, 694, kClientHeight);
    yellow = HighestColumn(client, qRgb(255, 255, 0));
    lime = HighestColumn(client, qRgb(0, 255, 0));
    yellowRows = RowsShowing(client, qRgb(255, 255, 0));
    limeRows = RowsShowing(client, qRgb(0, 255, 0));
    shown = std::abs(yellow.column - leftColumn) <= 2 && std::abs(lime.column - rightColumn) <= 2 &&
            yellow.rowsAboveBottom > 20 && lime.rowsAboveBottom > 20 && yellowRows > 20 &&
            limeRows > 15;
  }
  // The README's screenshot comes from here: VS_E2E_SCREENSHOT names the file to keep.
  if (const QString keep = qEnvironmentVariable("VS_E2E_SCREENSHOT"); shown && !keep.isEmpty()) {
    if (const auto screen = Screenshot()) {
      screen->copy(g->x, g->y, g->width, g->height).save(keep);
    }
  }
  EXPECT_TRUE(shown) << "spectrum peaks at columns " << yellow.column << " (want " << leftColumn
                     << ") and " << lime.column << " (want " << rightColumn
                     << "); time traces over " << yellowRows << " and " << limeRows << " rows";

  // File > Exit ends the run and the program, which stores its scales beside itself.
  ASSERT_TRUE(
      RunTool(QStringLiteral("xdotool"),
              {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window),
               QStringLiteral("key"), QStringLiteral("alt+f"), QStringLiteral("Return")},
              env_));
  EXPECT_TRUE(program_.waitForFinished(30000));
  EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program_.exitCode(), 0);
  QFile ini(dir_.filePath(QStringLiteral("vantor-scope.INI")));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_EQ(ini.readAll(), QByteArray("[Scales]\r\nAX=1\r\nAY=1\r\nFX=1\r\nFY=1\r\n"));
}

}  // namespace
}  // namespace vscope::testing
