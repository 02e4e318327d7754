#include "WestonSession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>

namespace vscope::testing {
namespace {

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
