#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace vscope {

// Holds a top-level widget to its maximum size even where no window manager reads the size
// hints (a bare X server, a script calling the X server directly, a window manager that
// ignores them). Without it the X server's resize goes straight to the widget and its
// backing store: 32767 x 32767 pixels are 4 GiB. A resize past the maximum is answered with a
// request for the largest allowed size, and the widget never sees the larger one.
class WindowSizeCap : public QObject {
  Q_OBJECT
 public:
  // Caps `window` at its maximumSize() from the time its native window exists.
  static void Install(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit WindowSizeCap(QWidget* window);

  QWidget* window_;
  // The last larger size answered with a request for the allowed one.
  QSize answered_;
};

}  // namespace vscope
