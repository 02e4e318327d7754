#include "app/TrackBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace vscope {

TrackBar::TrackBar(int min, int max, QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setRange(min, max);
  setValue(min);
  setSingleStep(1);
  setPageStep(2);
  setTickPosition(QSlider::TicksAbove);
  setTickInterval(1);
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int) { emit Change(); });
}

void TrackBar::SetPosition(int position) {
  const int clamped = std::clamp(position, minimum(), maximum());
  if (clamped == value()) {
    return;
  }
  setValue(clamped);
  emit Change();
}

void TrackBar::keyPressEvent(QKeyEvent* event) {
  // Up and Page Up move towards the left end, Down and Page Down towards the right one, as
  // left and right do; Qt's own mapping of the vertical keys runs the other way.
  switch (event->key()) {
    case Qt::Key_Up:
      triggerAction(SliderSingleStepSub);
      break;
    case Qt::Key_Down:
      triggerAction(SliderSingleStepAdd);
      break;
    case Qt::Key_PageUp:
      triggerAction(SliderPageStepSub);
      break;
    case Qt::Key_PageDown:
      triggerAction(SliderPageStepAdd);
      break;
    default:
      QSlider::keyPressEvent(event);
      return;
  }
  event->accept();
}

void TrackBar::keyReleaseEvent(QKeyEvent* event) {
  QSlider::keyReleaseEvent(event);
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      if (!event->isAutoRepeat()) {
        emit Change();
      }
      break;
    default:
      break;
  }
}

void TrackBar::mouseReleaseEvent(QMouseEvent* event) {
  QSlider::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) {
    emit Change();
  }
}

}  // namespace vscope
