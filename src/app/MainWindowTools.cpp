// The main window's tools beyond the scope itself: the Measurements window, the read-out under
// the pointer and the copied picture. None of them draws on the client area.

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QToolTip>

#include "analysis/measure/Measurements.h"
#include "app/ClientArea.h"
#include "app/TFormMain.h"
#include "app/TFormMeasurements.h"
#include "display/PlotReadout.h"

namespace vscope {

void TFormMain::MenuMeasureClick() {
  if (measurements_ == nullptr) {
    measurements_ = new TFormMeasurements(this);
  }
  measurements_->ShowModeless();
  // Opened after STOP or between frames, it shows the last frame at once.
  if (engine_.FramesShown() > 0) {
    measurements_->ShowFigures(MeasureWindows(s_));
  }
}

// Nothing is measured while nobody looks: a closed window costs the capture nothing.
void TFormMain::ShowMeasurements() {
  if (measurements_ != nullptr && measurements_->isVisible()) {
    measurements_->ShowFigures(MeasureWindows(s_));
  }
}

void TFormMain::ShowReadout(const QPoint& local, const QPoint& global) {
  const std::optional<std::string> text = PlotReadout(s_, Boxes(), local.x(), local.y());
  if (!text) {
    QToolTip::hideText();
    return;
  }
  QToolTip::showText(global, QString::fromStdString(*text), Client);
}

void TFormMain::CopyClientArea() {
  // The widget as drawn, its controls over the surface, at the screen's device pixels.
  QImage picture = Client->grab().toImage();
  QGuiApplication::clipboard()->setImage(picture);
}

}  // namespace vscope
