#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace vscope {

// Asks the desktop whether an application is registered for CHM files, without waiting for the
// answer: xdg-mime, started from an argument list, is asked for the default application of each
// MIME type that CHM files go by, in turn, until one names an application. `answer` receives
// true when one did, and false when none did, xdg-mime cannot be started or does not answer
// within a few seconds. The query deletes itself once it has answered.
class ChmViewerQuery final : public QObject {
 public:
  static void Start(std::function<void(bool hasViewer)> answer);

  // The MIME types asked for: the canonical type and the older alias that viewers still
  // register under; xdg-mime matches each by its exact name only.
  static QStringList ChmTypes();

 private:
  explicit ChmViewerQuery(std::function<void(bool)> answer);
  void AskNext();
  void Finished(int exitCode, QProcess::ExitStatus status);
  void Answer(bool hasViewer);

  std::function<void(bool)> answer_;
  QStringList remaining_;
  QProcess process_;
  QTimer deadline_;
  bool answered_ = false;
};

}  // namespace vscope
