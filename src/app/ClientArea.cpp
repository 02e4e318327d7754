#include "app/ClientArea.h"

#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <cstring>
#include <vector>

namespace vscope {

ClientArea::ClientArea(Surface& surface, QWidget* parent) : QWidget(parent), surface_(surface) {
  // Every pixel comes from the surface, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ClientArea::ShowChanges() {
  const PixelParts parts = surface_.TakeChangedParts();
  std::vector<QRect> rects;
  QRegion region;
  for (const PixelRect& r : parts) {
    rects.emplace_back(r.left, r.top, r.right - r.left, r.bottom - r.top);
    region += rects.back();
  }
  if (rects.empty()) {
    return;
  }
  if (ShowDirectly(rects)) {
    ++shownDirectly_;
  } else {
    update(region);
  }
}

// A frame changes the same plots ten times a second. A paint event for them would cost a pass
// of Qt's repaint machinery and a copy through the painter; the pixels themselves would be the
// surface's bytes either way. So where nothing else of the window paints inside `rects` and
// the store takes the surface's bytes at one device pixel per pixel, the rows go straight into
// the store between its beginPaint and endPaint and out to the screen. Anything else falls back
// to a paint event.
bool ClientArea::ShowDirectly(const std::vector<QRect>& rects) {
  QWidget* top = window();
  QWindow* handle = top->windowHandle();
  QBackingStore* store = backingStore();
  if (!isVisible() || !updatesEnabled() || handle == nullptr || store == nullptr ||
      devicePixelRatio() != 1.0) {
    return false;
  }
  const QPoint offset = mapTo(top, QPoint(0, 0));
  QRegion region;
  for (const QRect& rect : rects) {
    if (!this->rect().contains(rect)) {
      return false;
    }
    for (const QObject* child : children()) {
      const auto* widget = qobject_cast<const QWidget*>(child);
      if (widget != nullptr && widget->isVisible() && widget->geometry().intersects(rect)) {
        return false;
      }
    }
    region += rect.translated(offset);
  }
  store->beginPaint(region);
  QPaintDevice* device = store->paintDevice();
  bool written = false;
  if (device != nullptr && device->devType() == QInternal::Image) {
    auto* image = static_cast<QImage*>(device);
    // The painter copies the surface's bytes as they are into either format (X11 stores use
    // the premultiplied one at depth 24), so these rows hold what a paint event would leave.
    const QImage::Format format = image->format();
    if ((format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied) &&
        image->devicePixelRatio() == 1.0 && image->rect().contains(region.boundingRect())) {
      const qsizetype to = image->bytesPerLine();
      const qsizetype from = surface_.BytesPerLine();
      uchar* const bits = image->bits();
      const auto* const pixels = reinterpret_cast<const uchar*>(surface_.Bits());
      for (const QRect& rect : rects) {
        uchar* row =
            bits + (rect.top() + offset.y()) * to + qsizetype{4} * (rect.left() + offset.x());
        const uchar* source = pixels + rect.top() * from + qsizetype{4} * rect.left();
        const auto bytes = static_cast<size_t>(rect.width()) * 4;
        for (int y = 0; y < rect.height(); ++y, row += to, source += from) {
          std::memcpy(row, source, bytes);
        }
      }
      written = true;
    }
  }
  store->endPaint();
  if (written) {
    store->flush(region, handle);
  }
  return written;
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
