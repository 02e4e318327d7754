#include "app/MenuCommands.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <string>

#include "settings/ProgramPaths.h"

namespace vscope {

ProgramCommand VolumeControlCommand() {
  if (!QStandardPaths::findExecutable(QStringLiteral("pavucontrol")).isEmpty()) {
    return {QStringLiteral("pavucontrol"), {QStringLiteral("--tab=4")}};
  }
  return {QStringLiteral("x-terminal-emulator"),
          {QStringLiteral("-e"), QStringLiteral("alsamixer"), QStringLiteral("-V"),
           QStringLiteral("capture")}};
}

void StartVolumeControl() {
  const ProgramCommand command = VolumeControlCommand();
  // Detached: the mixer lives on its own, and a failure to start it is not examined.
  QProcess::startDetached(command.program, command.arguments);
}

QUrl HelpFileUrl(std::string_view programPath) {
  // From the local path, so that blanks, '#' or '%' in a folder name stay part of the path.
  return QUrl::fromLocalFile(QString::fromStdString(HelpFilePath(programPath)));
}

void OpenHelpFile(std::string_view programPath) {
  QDesktopServices::openUrl(HelpFileUrl(programPath));
}

}  // namespace vscope
