// vantor-scope: a two-channel oscilloscope and spectrum analyser on the sound card.

#include <QApplication>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "app/ApplicationStart.h"
#include "app/InformationOptions.h"
#include "app/MessageBoxes.h"
#include "app/ProgramEntry.h"
#include "capture/AudioSelection.h"
#include "settings/ProgramPaths.h"
#include "state/StandardDescriptors.h"

static int ProgramMain(int argc, char** argv) {
  const auto application = vscope::StartApplication(argc, argv);
  std::string error;
  const auto service =
      vscope::CreateRecordingService(std::getenv(vscope::AudioBackendVariable), error);
  if (!service) {
    vscope::DesktopMessageBoxes().Show(nullptr, QCoreApplication::applicationName(),
                                       QString::fromStdString(error),
                                       vscope::MessageBoxes::Kind::Error);
    return 1;
  }
  // The kernel's word on where the program lies; Qt's own search where /proc is not mounted, so
  // that the INI file never lands in whatever folder the program was started from. The path
  // stays in the bytes the system gave: a file name need not be valid text.
  std::string programPath = vscope::RunningProgramPath();
  if (programPath.empty()) {
    programPath = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
  }
  return vscope::RunProgram(*service, vscope::DesktopMessageBoxes(), programPath);
}

// No exception leaves the program: whatever fails ends in one line and a failed exit.
int main(int argc, char** argv) {
  // Before anything makes a descriptor: the display connection or a file would otherwise take
  // a closed standard descriptor's number, and messages meant for stderr would go into it.
  static_cast<void>(vscope::OpenClosedStandardDescriptors());
  if (const auto exitCode = vscope::AnswerInformationOption(argc, argv, stdout)) {
    return *exitCode;
  }
  // Under a file-size limit a write past it fails and is reported instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return ProgramMain(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("vantor-scope: out of memory\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vantor-scope: %s\n", error.what());
  } catch (...) {
    std::fputs("vantor-scope: an unknown error\n", stderr);
  }
  return 1;
}
