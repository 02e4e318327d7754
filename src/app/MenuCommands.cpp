#include "app/MenuCommands.h"

#include <unistd.h>

#include <QByteArray>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <string>

#include "app/ChmViewerQuery.h"
#include "settings/ProgramPaths.h"

namespace vscope {
namespace {

// A file URL made from the path's bytes: blanks, '#' or '%' stay part of the path, and bytes
// that are no valid text go into the URL as they are, percent-encoded.
QUrl LocalFileUrl(const std::string& path) {
  return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"),
                           QUrl::StrictMode);
}

}  // namespace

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
  return LocalFileUrl(HelpFilePath(programPath));
}

QUrl HelpPagesUrl(std::string_view programPath) {
  return LocalFileUrl(HelpPagesIndexPath(programPath));
}

void OpenHelpFile(std::string_view programPath) {
  const QUrl helpFile = HelpFileUrl(programPath);
  if (::access(HelpPagesIndexPath(programPath).c_str(), R_OK) != 0) {
    QDesktopServices::openUrl(helpFile);
    return;
  }
  // Opening the help file where nothing takes it would hand it to whatever the opener falls
  // back on, at best a browser that offers to download it.
  ChmViewerQuery::Start([helpFile, pages = HelpPagesUrl(programPath)](bool hasViewer) {
    QDesktopServices::openUrl(hasViewer ? helpFile : pages);
  });
}

}  // namespace vscope
