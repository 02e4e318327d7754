#include "app/ProgramEntry.h"

#include <QApplication>
#include <memory>

#include "app/MessageBoxes.h"
#include "app/ProgramIcon.h"
#include "app/StatsFile.h"
#include "app/TFormAbout.h"
#include "app/TFormMain.h"
#include "app/TFormSettings.h"
#include "capture/engine/DeviceSelection.h"
#include "state/ScopeState.h"

namespace vscope {

int RunProgram(RecordingService& service, MessageBoxes& messages, const std::string& programPath) {
  if (service.waveInGetNumDevs() == 0) {
    // The program's title is not set yet: the box carries the executable's name.
    messages.Show(nullptr, QCoreApplication::applicationName(), QString::fromUtf8(NoDevicesMessage),
                  MessageBoxes::Kind::Information);
    return 0;
  }
  // The program's title where the desktop names it (task bar, dock, window switcher): the
  // desktop takes it, with the icon, from the entry this names, whose Name is "Vantor Scope".
  // Not Qt's application display name: Qt appends that to every window caption, and the
  // captions are exact ("Vantor Scope - " and the device, "Settings").
  QGuiApplication::setDesktopFileName(QStringLiteral("vantor-scope"));
  QApplication::setWindowIcon(ProgramIcon());

  // Declared before the windows, so it outlives them.
  auto state = std::make_unique<ScopeState>();
  TFormMain FormMain(*state, service, messages, programPath);
  TFormAbout FormAbout;
  TFormSettings FormSettings(*state, service, messages, [&FormMain](const QString& caption) {
    FormMain.setWindowTitle(caption);
  });
  FormMain.SetSecondaryWindows(&FormAbout, &FormSettings);
  std::unique_ptr<StatsFile> stats;
  if (const QString path = qEnvironmentVariable(StatsFileVariable); !path.isEmpty()) {
    stats = std::make_unique<StatsFile>(FormMain.Engine(), path);
  }

  FormMain.show();
  QApplication::exec();
  return 0;
}

}  // namespace vscope
