#include "app/MenuCommands.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include "settings/ProgramPaths.h"

namespace vscope {

void StartVolumeControl() {
  // Argument lists only: nothing here goes through a shell.
  if (!QStandardPaths::findExecutable(QStringLiteral("pavucontrol")).isEmpty()) {
    QProcess::startDetached(QStringLiteral("pavucontrol"), {QStringLiteral("--tab=4")});
    return;
  }
  QProcess::startDetached(QStringLiteral("x-terminal-emulator"),
                          {QStringLiteral("-e"), QStringLiteral("alsamixer"), QStringLiteral("-V"),
                           QStringLiteral("capture")});
}

void OpenHelpFile(std::string_view programPath) {
  const std::string path = HelpFilePath(programPath);
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace vscope
