#include "app/TFormMeasurements.h"

#include <QGridLayout>
#include <QLabel>

#include "analysis/measure/MeasurementText.h"
#include "app/Fonts.h"

namespace vscope {
namespace {

QLabel* Cell(QWidget* parent, const QString& text, Qt::Alignment alignment) {
  auto* label = new QLabel(text, parent);
  label->setFont(WindowFont());
  label->setAlignment(alignment | Qt::AlignVCenter);
  // Numbers can be copied out of the window.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

TFormMeasurements::TFormMeasurements(QWidget* owner) : QWidget(owner, Qt::Window) {
  setWindowTitle(QStringLiteral("Measurements"));
  auto* grid = new QGridLayout(this);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(2);
  grid->addWidget(Cell(this, QStringLiteral("Channel 1"), Qt::AlignRight), 0, 1);
  grid->addWidget(Cell(this, QStringLiteral("Channel 2"), Qt::AlignRight), 0, 2);
  // The lines of an empty record: every figure "none" until a frame has been measured.
  const std::vector<MeasurementLine> lines = MeasurementLines(Measurements{});
  int row = 1;
  for (const MeasurementLine& line : lines) {
    Row cells{Cell(this, QString::fromStdString(line.label), Qt::AlignLeft),
              Cell(this, QStringLiteral("none"), Qt::AlignRight),
              Cell(this, QStringLiteral("none"), Qt::AlignRight)};
    grid->addWidget(cells.label, row, 0);
    grid->addWidget(cells.channel1, row, 1);
    grid->addWidget(cells.channel2, row, 2);
    rows_.push_back(cells);
    ++row;
  }
  // Wide enough for the longest figures, so that the columns do not jump from frame to frame.
  const int figureWidth =
      rows_.front().channel1->fontMetrics().horizontalAdvance(QStringLiteral("-32768.000 Hz__"));
  grid->setColumnMinimumWidth(1, figureWidth);
  grid->setColumnMinimumWidth(2, figureWidth);
}

void TFormMeasurements::ShowModeless() {
  show();
  raise();
  activateWindow();
}

void TFormMeasurements::ShowFigures(const Measurements& m) {
  const std::vector<MeasurementLine> lines = MeasurementLines(m);
  for (size_t i = 0; i < lines.size() && i < rows_.size(); ++i) {
    rows_[i].channel1->setText(QString::fromStdString(lines[i].channel1));
    rows_[i].channel2->setText(QString::fromStdString(lines[i].channel2));
  }
}

}  // namespace vscope
