#pragma once

#include <QSlider>

namespace vscope {

// A horizontal scale slider with the firing rules the scales rely on: Change() fires for every
// scroll notification the user causes (each step of a drag, a click beside the thumb, an arrow,
// page, Home or End key) and once more when the drag or key press ends, whether or not the
// position moved. A position set by the program is clamped and fires only when it changes.
class TrackBar : public QSlider {
  Q_OBJECT
 public:
  TrackBar(int min, int max, QWidget* parent);

  // The position the handlers read; during a drag it already holds the new value.
  int Position() const { return sliderPosition(); }
  void SetPosition(int position);

 signals:
  void Change();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace vscope
