#pragma once

#include <QWidget>
#include <vector>

#include "analysis/measure/Measurements.h"

class QLabel;

namespace vscope {

// The Measurements window: each channel's figures of the last frame, in the words and
// rounding of the measurement texts. Modeless; it keeps its figures when the capture stops.
class TFormMeasurements : public QWidget {
  Q_OBJECT
 public:
  explicit TFormMeasurements(QWidget* owner);

  void ShowModeless();
  void ShowFigures(const Measurements& m);

  // Each line's label and two figures, as shown.
  struct Row {
    QLabel* label = nullptr;
    QLabel* channel1 = nullptr;
    QLabel* channel2 = nullptr;
  };
  const std::vector<Row>& Rows() const { return rows_; }

 private:
  std::vector<Row> rows_;
};

}  // namespace vscope
