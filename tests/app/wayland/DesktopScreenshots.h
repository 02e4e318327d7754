#pragma once

// The output of the desktops' compositors read back through each one's own way (the fixtures in
// scripts/lib/desktop-server.sh).

#include <QImage>
#include <QString>
#include <optional>

namespace vscope::testing {

// The output of the KWin on the session bus, in device pixels, through its ScreenShot2
// interface.
std::optional<QImage> KWinScreenshot();

// The root window of X server `display`, which shows the compositor or window manager on it.
std::optional<QImage> XScreenshot(const QString& display);

}  // namespace vscope::testing
