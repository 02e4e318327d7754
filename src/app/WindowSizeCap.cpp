#include "app/WindowSizeCap.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>

namespace vscope {

void WindowSizeCap::Install(QWidget* window) {
  QWindow* handle = window->windowHandle();
  if (handle != nullptr) {
    handle->installEventFilter(new WindowSizeCap(window));
  }
}

WindowSizeCap::WindowSizeCap(QWidget* window) : QObject(window), window_(window) {}

bool WindowSizeCap::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Resize) {
    return QObject::eventFilter(watched, event);
  }
  const QSize size = static_cast<QResizeEvent*>(event)->size();
  const QSize allowed = size.boundedTo(window_->maximumSize());
  if (allowed == size) {
    answered_ = QSize();
    return false;
  }
  // The native window already has the larger size; the widget keeps its present one (and so
  // does the backing store, which follows the widget) until the allowed size comes back. A
  // window manager that insists on the larger size gets one request, not a request for every
  // time it insists: the widget then stays as it is, inside a larger window.
  if (size != answered_) {
    answered_ = size;
    static_cast<QWindow*>(watched)->resize(allowed);
  }
  return true;
}

}  // namespace vscope
