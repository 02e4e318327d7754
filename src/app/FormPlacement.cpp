#include "app/FormPlacement.h"

#include <QWidget>
#include <algorithm>

namespace vscope {

void PlaceWidened(QWidget* control, int left, int top, int width, int height) {
  control->setGeometry(left, top, std::max(width, control->sizeHint().width()), height);
}

void PlaceCentred(QWidget* control, int left, int top, int width, int height) {
  const int needed = std::max(width, control->sizeHint().width());
  // Grows by the same amount on both sides (the odd pixel to the right).
  control->setGeometry(left - (needed - width) / 2, top, needed, height);
}

}  // namespace vscope
