#include "app/MenuCommands.h"

#include <unistd.h>

#include <QByteArray>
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

// Starts a helper from its argument list without waiting for it. Its input and output are the
// null device: what a helper says (xdg-open's complaints where no browser is set up, a mixer's
// notes) is not the program's to show, on the terminal it was started from or anywhere else.
// Whether it starts is not examined.
void StartHelper(const ProgramCommand& command) {
  QProcess process;
  process.setProgram(command.program);
  process.setArguments(command.arguments);
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.startDetached();
}

// The desktop's opener, xdg-open, as Qt's own openUrl would start it outside a sandbox.
void OpenWithDesktop(const QUrl& url) {
  StartHelper({QStringLiteral("xdg-open"), {QString::fromLatin1(url.toEncoded())}});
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
  // Detached: the mixer lives on its own.
  StartHelper(VolumeControlCommand());
}

QUrl HelpFileUrl(std::string_view programPath) {
  return LocalFileUrl(HelpFilePath(programPath));
}

QUrl HelpPagesUrl(std::string_view programPath) {
  return LocalFileUrl(HelpPagesIndexPath(programPath));
}

void OpenHelpFile(std::string_view programPath) {
  // Beside the program in a build folder, in the data folder of an installed tree.
  const std::string base = HelpBasePath(programPath);
  const QUrl helpFile = HelpFileUrl(base);
  if (::access(HelpPagesIndexPath(base).c_str(), R_OK) != 0) {
    OpenWithDesktop(helpFile);
    return;
  }
  // Opening the help file where nothing takes it would hand it to whatever the opener falls
  // back on, at best a browser that offers to download it.
  ChmViewerQuery::Start([helpFile, pages = HelpPagesUrl(base)](bool hasViewer) {
    OpenWithDesktop(hasViewer ? helpFile : pages);
  });
}

}  // namespace vscope
