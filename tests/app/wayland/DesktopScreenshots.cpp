/*
 * Takes a screenshot of the whole desktop for the Wayland tests, either from KWin over the session
 * D-Bus or from an X display through the import tool, and returns it as RGB32, or nullopt on any
 * failure. The KWin path sends the write end of a pipe with the call, waits for the reply, then
 * drains the pipe and reads the bytes with the width, height, stride and format the reply names.
 */
#include "DesktopScreenshots.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QVariantMap>
#include <cstdio>

namespace vscope::testing {
namespace {

// Reads the pipe to its end, which KWin writes once it has answered.
QByteArray ReadAll(int fd) {
  QByteArray data;
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    // Zero means end of file, which comes only once every write end is closed; a negative result
    // also stops the loop, keeping whatever was read so far.
    if (got <= 0) {
      break;
    }
    data.append(chunk, got);
  }
  return data;
}

}  // namespace

std::optional<QImage> KWinScreenshot() {
  int ends[2];
  if (pipe(ends) != 0) {
    return std::nullopt;
  }
  QDBusMessage answer;
  {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
        QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureActiveScreen"));
    const QVariantMap options{{QStringLiteral("native-resolution"), true},
                              {QStringLiteral("include-cursor"), false}};
    call << options << QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]));
    // Blocks for up to 10000 ms waiting for KWin's reply.
    answer = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
  }
  // The call held a copy of the write end, and is gone; ours must go too for the read to end.
  close(ends[1]);
  if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
    std::fprintf(stderr, "KWin's screenshot: %s\n", qPrintable(answer.errorMessage()));
    close(ends[0]);
    return std::nullopt;
  }
  const QByteArray data = ReadAll(ends[0]);
  close(ends[0]);
  const QVariantMap results = qdbus_cast<QVariantMap>(answer.arguments().first());
  const int width = results.value(QStringLiteral("width")).toInt();
  const int height = results.value(QStringLiteral("height")).toInt();
  const int stride = results.value(QStringLiteral("stride")).toInt();
  const auto format = static_cast<QImage::Format>(results.value(QStringLiteral("format")).toInt());
  // Rejects an empty image or data shorter than stride times height, so the view below never reads
  // past the buffer.
  if (width <= 0 || height <= 0 || data.size() < qsizetype(stride) * height) {
    return std::nullopt;
  }
  // The view borrows data's bytes without copying them, so it is converted into an image of its
  // own before data goes out of scope.
  const QImage view(reinterpret_cast<const uchar*>(data.constData()), width, height, stride,
                    format);
  return view.convertToFormat(QImage::Format_RGB32);
}

std::optional<QImage> XScreenshot(const QString& display) {
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display);
  tool.setProcessEnvironment(environment);
  tool.start(QStringLiteral("import"),
             {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
  // On a timeout or a non-zero exit the process is killed and given a short wait, so it does not
  // outlive the call.
  if (!tool.waitForFinished(10000) || tool.exitCode() != 0) {
    tool.kill();
    tool.waitForFinished(1000);
    return std::nullopt;
  }
  QImage image;
  if (!image.loadFromData(tool.readAllStandardOutput(), "PNG")) {
    return std::nullopt;
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace vscope::testing
