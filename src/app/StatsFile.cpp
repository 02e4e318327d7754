/*
 * Refreshes the counter file from a QTimer owned by the object and started in its constructor,
 * which also writes once straight away.
 */
#include "app/StatsFile.h"

#include <QSaveFile>
#include <utility>

namespace vscope {

StatsFile::StatsFile(const CaptureEngine& engine, QString path, QObject* parent)
    : QObject(parent), engine_(engine), path_(std::move(path)) {
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &StatsFile::Write);
  timer_.start();
  Write();
}

void StatsFile::Write() {
  // Written whole and renamed into place, so a reader never sees half a file.
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) {
    // A file that will not open is skipped before the tick is counted, so the tick counts only
    // writes that opened the file.
    return;
  }
  const QByteArray text = QStringLiteral("frames %1\ndropped %2\nopen %3\ntick %4\n")
                              .arg(engine_.FramesShown())
                              .arg(engine_.DroppedBuffers())
                              .arg(engine_.DeviceOpen() ? 1 : 0)
                              .arg(++ticks_)
                              .toUtf8();
  file.write(text);
  file.commit();
}

}  // namespace vscope
