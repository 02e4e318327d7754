#pragma once

// The test compositor (scripts/lib/wayland-server.sh, started by the wayland_server fixture):
// how to reach it, and what its output shows.

#include <QImage>
#include <QString>
#include <optional>

namespace vscope::testing {

// Points this process at the compositor when it runs (before the QApplication exists), else at
// the offscreen platform.
void ConnectToTestCompositor();

// Empty when this process shows its windows on the compositor, else why not.
QString CompositorProblem();

// The compositor's whole output as it shows it now, read back by weston-screenshooter.
std::optional<QImage> Screenshot();

}  // namespace vscope::testing
