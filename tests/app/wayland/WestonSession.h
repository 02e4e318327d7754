#pragma once

// The test compositor (scripts/lib/wayland-server.sh, started by the wayland_server fixture):
// how to reach it, and what its output shows.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

#include "display/Surface.h"

namespace vscope::testing {

// Points this process at the compositor when it runs (before the QApplication exists), else at
// the offscreen platform.
void ConnectToTestCompositor();

// Empty when this process shows its windows on the compositor, else why not.
QString CompositorProblem();

// The X server that the fixture's input goes to (empty when there is none).
QString Display();

// Input as a user's, through the fixture's X server (xdotool with `arguments`), and the pointer
// moved there to `to` (X coordinates).
void SendInput(const QStringList& arguments);
void MovePointer(const QPoint& to);

// The compositor's whole output as it shows it now, read back its own way (weston's
// screenshooter, KWin's D-Bus interface, or the X server under it).
std::optional<QImage> Screenshot();

// Where the compositor's output shows `drawn` (leaving out what `covered` marks), in its device
// pixels, if anywhere.
std::optional<QRect> WhereShown(const Surface& drawn, const std::function<bool(QPoint)>& covered);

// Pixels of `within` (in `drawn`'s device pixels) that the compositor's output shows other than
// `drawn` holds them, leaving out those that `covered` marks (widgets over the surface); every
// pixel of `within` when the output shows `drawn` nowhere. The surface is found on the output by
// its own pixels, since the compositor places the window where it likes.
int OutputDifferences(const Surface& drawn, const QRect& within,
                      const std::function<bool(QPoint)>& covered);

// Returns once two looks at the output a moment apart show the same, as they do when a
// window manager's animation (a window fading in) has ended; after five seconds at most.
void WaitForTheOutputToSettle();

// Whether `screen` shows `drawn` somewhere pixel for pixel.
bool ShownSomewhere(const QImage& screen, const QImage& drawn);

// Closes the modal message box still open when it fires, so that a test whose box did not close
// fails rather than hangs; Forced() says whether it had to.
class ModalBoxGuard {
 public:
  ModalBoxGuard();
  ModalBoxGuard(const ModalBoxGuard&) = delete;
  ModalBoxGuard& operator=(const ModalBoxGuard&) = delete;
  void Start(int milliseconds) { timer_.start(milliseconds); }
  bool Forced() const { return forced_; }

 private:
  QTimer timer_;
  bool forced_ = false;
};

}  // namespace vscope::testing
