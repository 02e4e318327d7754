#include "app/FormPlacement.h"

#include <QWidget>
#include <algorithm>

namespace vscope {

void PlaceWidened(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(left, top, std::max(width, control->sizeHint().width()), height);
}

void PlaceGrown(QWidget* control, int left, int top, int width, int height) {
  const QSize hint = control->sizeHint();
  const int needed = std::max(height, hint.height());
  control->setGeometry(left, top - (needed - height) / 2, std::max(width, hint.width()), needed);
}

void PlaceCentred(QWidget* control, int left, int top, int width, int height) {
  const int needed = std::max(width, control->sizeHint().width());
  // Grows by the same amount on both sides (the odd pixel to the right).
  control->setGeometry(left - (needed - width) / 2, top, needed, height);
}

}  // namespace vscope
