/*
 * Reads what the compositor's fixture left in its folder to point the process at the compositor,
 * takes screenshots of its output in the way the fixture names, and finds a drawn surface on them
 * by sampled pixels before counting the pixels that differ. Status and Platform choose the Qt
 * platform in ConnectToTestCompositor, which must run before the QApplication exists;
 * CompositorProblem later checks that Qt took that platform. Every comparison of colours goes
 * through Same and the fixture's tolerance, and input goes through xdotool on the fixture's X
 * server.
 */
#include "WestonSession.h"

#include "DesktopScreenshots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vscope::testing {
namespace {

// Drops the alpha byte, so that only the colour channels are compared with the screenshot.
uint32_t Pixel(const Surface& surface, int x, int y) {
  return surface.Pixel(x, y) & 0xFFFFFFu;
}

// A file the fixture left in its folder, empty when it left none.
QString FixtureFile(const char* name) {
  QFile file(QStringLiteral(VS_WAYLAND_DIR "/") + QLatin1String(name));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().trimmed()) : QString();
}

int ColourTolerance() {
  // Read once for the whole run; a missing or non-numeric file gives 0, so that only exact colours
  // match.
  static const int tolerance = FixtureFile("colour-tolerance").toInt();
  return tolerance;
}

// Whether the output shows `drawn` at one pixel. A compositor that draws through a GPU
// pipeline may move each channel by the tolerance its fixture names, never more: a stale or
// torn frame differs by far more.
bool Same(QRgb shown, QRgb drawn) {
  const int tolerance = ColourTolerance();
  return std::abs(qRed(shown) - qRed(drawn)) <= tolerance &&
         std::abs(qGreen(shown) - qGreen(drawn)) <= tolerance &&
         std::abs(qBlue(shown) - qBlue(drawn)) <= tolerance;
}

std::optional<QPoint> Locate(const QImage& screen, const Surface& drawn,
                             const std::function<bool(QPoint)>& covered) {
  // Samples every 17th column from 2 and every 13th row from 1, leaving out covered points: a
  // 100x40 surface with nothing covered gives x 2, 19, …, 87 and y 1, 14, 27, which is 18 samples.
  std::vector<QPoint> samples;
  for (int y = 1; y < drawn.Height(); y += 13) {
    for (int x = 2; x < drawn.Width(); x += 17) {
      if (!covered(QPoint(x, y))) {
        samples.emplace_back(x, y);
      }
    }
  }
  // Returns the first position, row by row, where all samples match; when every sample is covered
  // the list is empty and the very first position matches.
  for (int top = 0; top + drawn.Height() <= screen.height(); ++top) {
    for (int left = 0; left + drawn.Width() <= screen.width(); ++left) {
      const bool match = std::all_of(samples.begin(), samples.end(), [&](const QPoint& p) {
        return Same(screen.pixel(left + p.x(), top + p.y()), Pixel(drawn, p.x(), p.y()));
      });
      if (match) {
        return QPoint(left, top);
      }
    }
  }
  return std::nullopt;
}

QString Status() {
  const QString status = FixtureFile("status");
  return status.isEmpty() ? QStringLiteral("the compositor's fixture did not run") : status;
}

// The desktops' fixtures run X11 window managers too; weston's are all Wayland.
QString Platform() {
  const QString platform = FixtureFile("platform");
  return platform.isEmpty() ? QStringLiteral("wayland") : platform;
}

std::optional<QImage> WestonScreenshot() {
  // The tool names its file by the time and writes it into its working folder.
  QTemporaryDir dir;
  QProcess tool;
  tool.setWorkingDirectory(dir.path());
  tool.start(QStringLiteral("weston-screenshooter"), {});
  // A tool that fails or outlives ten seconds is killed and reaped before returning, so no
  // screenshot is read from a partial run.
  if (!dir.isValid() || !tool.waitForFinished(10000) || tool.exitCode() != 0) {
    tool.kill();
    tool.waitForFinished(1000);
    return std::nullopt;
  }
  // Exactly one PNG must appear; none, or several from one run, gives no image.
  const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
  QImage image;
  if (files.size() != 1 || !image.load(dir.filePath(files.first()))) {
    return std::nullopt;
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

void ConnectToTestCompositor() {
  if (Status() == QStringLiteral("ok")) {
    qputenv("XDG_RUNTIME_DIR", VS_WAYLAND_DIR "/run");
    if (QFile::exists(QStringLiteral(VS_WAYLAND_DIR "/run/bus"))) {
      qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" VS_WAYLAND_DIR "/run/bus");
    }
    // On xcb, Qt gets the fixture's X display and loses WAYLAND_DISPLAY, so it cannot reach a
    // Wayland compositor instead.
    if (Platform() == QStringLiteral("xcb")) {
      qputenv("DISPLAY", Display().toUtf8());
      qunsetenv("WAYLAND_DISPLAY");
    } else {
      qputenv("WAYLAND_DISPLAY", "wayland-vscope");
    }
    qputenv("QT_QPA_PLATFORM", Platform().toUtf8());
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
}

QString Display() {
  return FixtureFile("display");
}

QString CompositorProblem() {
  // Even a fixture whose status is ok counts as a problem when Qt fell back to another platform.
  if (QGuiApplication::platformName() == Platform()) {
    return {};
  }
  const QString status = Status();
  return status == QStringLiteral("ok") ? QStringLiteral("Qt did not connect to the compositor")
                                        : status;
}

std::optional<QImage> Screenshot() {
  const QString way = FixtureFile("screenshots");
  if (way == QStringLiteral("kwin")) {
    return KWinScreenshot();
  }
  if (way == QStringLiteral("x11")) {
    return XScreenshot(Display());
  }
  return WestonScreenshot();
}

std::optional<QRect> WhereShown(const Surface& drawn, const std::function<bool(QPoint)>& covered) {
  const auto screen = Screenshot();
  if (!screen) {
    return std::nullopt;
  }
  const auto at = Locate(*screen, drawn, covered);
  if (!at) {
    return std::nullopt;
  }
  return QRect(*at, QSize(drawn.Width(), drawn.Height()));
}

int OutputDifferences(const Surface& drawn, const QRect& within,
                      const std::function<bool(QPoint)>& covered) {
  // Every pixel of `within` counts as different when no screenshot comes or the surface is
  // nowhere, so a test expecting 0 fails.
  const int all = within.width() * within.height();
  const auto screen = Screenshot();
  if (!screen) {
    ADD_FAILURE() << "the compositor gave no screenshot";
    return all;
  }
  const auto at = Locate(*screen, drawn, covered);
  if (!at) {
    return all;
  }
  int differences = 0;
  for (int y = within.top(); y <= within.bottom(); ++y) {
    for (int x = within.left(); x <= within.right(); ++x) {
      // Covered pixels never count, whatever the output shows under them.
      differences += !covered(QPoint(x, y)) &&
                             !Same(screen->pixel(at->x() + x, at->y() + y), Pixel(drawn, x, y))
                         ? 1
                         : 0;
    }
  }
  return differences;
}

bool ShownSomewhere(const QImage& screen, const QImage& drawn) {
  const QImage image = drawn.convertToFormat(QImage::Format_RGB32);
  std::vector<QPoint> samples;
  // A cheap pass over every 5th column and every 7th row rejects most positions; only those that
  // pass it get the full pixel-by-pixel check below.
  for (int y = 0; y < image.height(); y += 7) {
    for (int x = 0; x < image.width(); x += 5) {
      samples.emplace_back(x, y);
    }
  }
  for (int top = 0; top + image.height() <= screen.height(); ++top) {
    for (int left = 0; left + image.width() <= screen.width(); ++left) {
      bool match = true;
      for (const QPoint& p : samples) {
        if (!Same(screen.pixel(left + p.x(), top + p.y()), image.pixel(p))) {
          match = false;
          break;
        }
      }
      for (int y = 0; match && y < image.height(); ++y) {
        for (int x = 0; match && x < image.width(); ++x) {
          match = Same(screen.pixel(left + x, top + y), image.pixel(x, y));
        }
      }
      if (match) {
        return true;
      }
    }
  }
  return false;
}

void SendInput(const QStringList& arguments) {
  // An empty display ends the call here, since ASSERT returns from this void function.
  ASSERT_FALSE(Display().isEmpty()) << "the fixture has no X server for input";
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), Display());
  tool.setProcessEnvironment(environment);
  tool.start(QStringLiteral("xdotool"), arguments);
  ASSERT_TRUE(tool.waitForFinished(10000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

void MovePointer(const QPoint& to) {
  SendInput({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
  // The compositor and the window take the motion before the next input.
  QTest::qWait(50);
}

void WaitForTheOutputToSettle() {
  auto before = Screenshot();
  // At most 50 looks 100 ms apart; a first screenshot that fails returns at once, and one that
  // fails later ends the loop through `before`.
  for (int look = 0; look < 50 && before; ++look) {
    QTest::qWait(100);
    auto now = Screenshot();
    // The output counts as settled when the new screenshot, at the same size, contains the
    // previous one somewhere.
    if (now && now->size() == before->size() && ShownSomewhere(*now, *before)) {
      return;
    }
    before = std::move(now);
  }
}

ModalBoxGuard::ModalBoxGuard() {
  timer_.setSingleShot(true);
  // When it fires, only a QMessageBox that is still the active modal widget is closed; done(0)
  // ends its modal loop and marks the guard as forced.
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (auto* still = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      forced_ = true;
      still->done(0);
    }
  });
}

}  // namespace vscope::testing
