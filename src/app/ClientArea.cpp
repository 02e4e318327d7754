#include "app/ClientArea.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace vscope {

ClientArea::ClientArea(Surface& surface, QWidget* parent) : QWidget(parent), surface_(surface) {
  // Every pixel comes from the surface, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ClientArea::ShowChanges() {
  const PixelRect r = surface_.TakeChanged();
  if (!r.Empty()) {
    update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  }
}

void ClientArea::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage image(reinterpret_cast<const uchar*>(surface_.Bits()), surface_.Width(),
                     surface_.Height(), surface_.BytesPerLine(), QImage::Format_RGB32);
  painter.drawImage(event->rect(), image, event->rect());
}

void ClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (onSizeChanged_) {
    onSizeChanged_();
  }
}

}  // namespace vscope
