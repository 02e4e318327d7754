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

// Starts VolumeControlCommand() without waiting for it, its output going nowhere; nothing is
// reported when it cannot be started.
void StartVolumeControl();

// The help file of a program (the program path with the extension ".chm") as a URL.
QUrl HelpFileUrl(std::string_view programPath);

// The first of the help's HTML pages, in the folder named for the program, as a URL.
QUrl HelpPagesUrl(std::string_view programPath);

// Opens the help with the desktop's opener (xdg-open): the help file where the desktop has an
// application for CHM files, else the HTML pages, which its browser shows; both where
// HelpBasePath finds them, beside the program or in an installed tree's data folder. The answer
// to that question comes later (ChmViewerQuery), so this returns at once; without the pages the
// help file is opened straight away. Nothing is reported, whatever happens: the
// opener's own complaints go to the null device.
void OpenHelpFile(std::string_view programPath);

}  // namespace vscope
