#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <string_view>

namespace vscope {

// A program to start and its arguments, handed over as a list: no shell sees them.
struct ProgramCommand {
  QString program;
  QStringList arguments;
};

// The desktop's recording-level mixer: pavucontrol on its input-devices tab where it is found
// on the PATH, else alsamixer's capture view in the desktop's terminal.
ProgramCommand VolumeControlCommand();

// Starts VolumeControlCommand() without waiting for it; nothing is reported when it cannot be
// started.
void StartVolumeControl();

// The help file beside the program (the program path with the extension ".chm") as a URL.
QUrl HelpFileUrl(std::string_view programPath);

// Opens HelpFileUrl() with the desktop's opener; a missing file or viewer is not reported.
void OpenHelpFile(std::string_view programPath);

}  // namespace vscope
