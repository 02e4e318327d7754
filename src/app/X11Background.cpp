#include "app/X11Background.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>

namespace vscope {

void SetX11Background(QWidget* window, uint32_t rgb) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) {
    return;
  }
  // Qt's windows use the screen's 24-bit true-colour visual, whose pixel is the colour itself.
  const uint32_t values[] = {rgb & 0xFFFFFFu};
  xcb_change_window_attributes(x11->connection(), static_cast<xcb_window_t>(window->winId()),
                               XCB_CW_BACK_PIXEL, values);
  xcb_flush(x11->connection());
}

}  // namespace vscope
