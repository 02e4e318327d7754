// The program's windows capturing the simulated device (test signals paced in real time) on
// whatever display the environment names: the CPU this process spends per second of capture,
// after a few seconds to settle. scripts/window-cpu runs it on X11 and on native Wayland by
// turns, so that the two figures come from one run.
//   WindowCpu [SECONDS] [measurements]   prints "platform cpu_percent_of_core frames"; with
//                                        "measurements" the Measurements window is open
//                                        through the capture

#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <string>

#include "app/CaptionButton.h"
#include "app/MessageBoxes.h"
#include "app/TFormMain.h"
#include "capture/AudioSelection.h"
#include "state/ScopeState.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const int seconds = argc > 1 ? std::stoi(argv[1]) : 20;
  constexpr int kSettleMs = 3000;
  std::string error;
  const auto service = vscope::CreateRecordingService("sim", error);
  QTemporaryDir dir;
  if (!service || !dir.isValid()) {
    std::fprintf(stderr, "WindowCpu: no simulated device or no folder\n");
    return 1;
  }
  vscope::ScopeState state;
  vscope::TFormMain window(state, *service, vscope::DesktopMessageBoxes(),
                           dir.filePath(QStringLiteral("vantor-scope")).toStdString());
  window.show();
  if (argc > 2 && std::string(argv[2]) == "measurements") {
    window.MenuMeasure->trigger();
  }

  double cpuStart = 0, cpuEnd = 0;
  uint64_t framesStart = 0, framesEnd = 0;
  std::chrono::steady_clock::time_point wallStart, wallEnd;
  // START runs the capture inside the click; the timers fire between its passes.
  QTimer::singleShot(500, &window, [&] { window.BitBtnStart->click(); });
  QTimer::singleShot(500 + kSettleMs, &window, [&] {
    cpuStart = CpuSeconds();
    framesStart = window.Engine().FramesShown();
    wallStart = std::chrono::steady_clock::now();
  });
  QTimer::singleShot(500 + kSettleMs + seconds * 1000, &window, [&] {
    cpuEnd = CpuSeconds();
    framesEnd = window.Engine().FramesShown();
    wallEnd = std::chrono::steady_clock::now();
    window.BitBtnStart->click();
    QTimer::singleShot(0, &window, [&] { window.close(); });
  });
  QApplication::exec();
  const double wall = std::chrono::duration<double>(wallEnd - wallStart).count();
  if (wall <= 0) {
    std::fprintf(stderr, "WindowCpu: the capture did not run\n");
    return 1;
  }
  std::printf("%s %.2f %llu\n", qPrintable(QGuiApplication::platformName()),
              100.0 * (cpuEnd - cpuStart) / wall,
              static_cast<unsigned long long>(framesEnd - framesStart));
  return 0;
}
