#include "WestonSession.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

namespace vscope::testing {
namespace {

uint32_t Pixel(const Surface& surface, int x, int y) {
  return surface.Pixel(x, y) & 0xFFFFFFu;
}

std::optional<QPoint> Locate(const QImage& screen, const Surface& drawn,
                             const std::function<bool(QPoint)>& covered) {
  std::vector<QPoint> samples;
  for (int y = 1; y < drawn.Height(); y += 13) {
    for (int x = 2; x < drawn.Width(); x += 17) {
      if (!covered(QPoint(x, y))) {
        samples.emplace_back(x, y);
      }
    }
  }
  for (int top = 0; top + drawn.Height() <= screen.height(); ++top) {
    for (int left = 0; left + drawn.Width() <= screen.width(); ++left) {
      const bool match = std::all_of(samples.begin(), samples.end(), [&](const QPoint& p) {
        return (screen.pixel(left + p.x(), top + p.y()) & 0xFFFFFFu) == Pixel(drawn, p.x(), p.y());
      });
      if (match) {
        return QPoint(left, top);
      }
    }
  }
  return std::nullopt;
}

QString Status() {
  QFile status(QStringLiteral(VS_WAYLAND_DIR "/status"));
  if (!status.open(QIODevice::ReadOnly)) {
    return QStringLiteral("the wayland_server fixture did not run");
  }
  return QString::fromUtf8(status.readAll().trimmed());
}

}  // namespace

void ConnectToTestCompositor() {
  if (Status() == QStringLiteral("ok")) {
    qputenv("XDG_RUNTIME_DIR", VS_WAYLAND_DIR "/run");
    qputenv("WAYLAND_DISPLAY", "wayland-vscope");
    qputenv("QT_QPA_PLATFORM", "wayland");
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
}

QString CompositorProblem() {
  if (QGuiApplication::platformName() == QStringLiteral("wayland")) {
    return {};
  }
  const QString status = Status();
  return status == QStringLiteral("ok") ? QStringLiteral("Qt did not connect to the compositor")
                                        : status;
}

std::optional<QImage> Screenshot() {
  // The tool names its file by the time and writes it into its working folder.
  QTemporaryDir dir;
  QProcess tool;
  tool.setWorkingDirectory(dir.path());
  tool.start(QStringLiteral("weston-screenshooter"), {});
  if (!dir.isValid() || !tool.waitForFinished(10000) || tool.exitCode() != 0) {
    tool.kill();
    tool.waitForFinished(1000);
    return std::nullopt;
  }
  const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
  QImage image;
  if (files.size() != 1 || !image.load(dir.filePath(files.first()))) {
    return std::nullopt;
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

int OutputDifferences(const Surface& drawn, const QRect& within,
                      const std::function<bool(QPoint)>& covered) {
  const int all = within.width() * within.height();
  const auto screen = Screenshot();
  if (!screen) {
    ADD_FAILURE() << "weston-screenshooter took no screenshot";
    return all;
  }
  const auto at = Locate(*screen, drawn, covered);
  if (!at) {
    return all;
  }
  int differences = 0;
  for (int y = within.top(); y <= within.bottom(); ++y) {
    for (int x = within.left(); x <= within.right(); ++x) {
      differences += !covered(QPoint(x, y)) && (screen->pixel(at->x() + x, at->y() + y) &
                                                0xFFFFFFu) != Pixel(drawn, x, y)
                         ? 1
                         : 0;
    }
  }
  return differences;
}

ModalBoxGuard::ModalBoxGuard() {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (auto* still = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      forced_ = true;
      still->done(0);
    }
  });
}

}  // namespace vscope::testing
