#include "app/ClientArea.h"

#include <QBackingStore>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/OpaquePixels.h"
#include "app/WaylandLayers.h"
#include "display/Layout.h"
#include "state/Rounding.h"

namespace vscope {

ClientArea::ClientArea(Surface& surface, QWidget* parent) : QWidget(parent), surface_(surface) {
  // Every pixel comes from the surface, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

ClientArea::~ClientArea() = default;

double ClientArea::SurfaceScale() const {
  constexpr double kMostScale = 4.0;
  const double scale = devicePixelRatioF();
  if (!(scale > 1.0 && scale <= kMostScale) ||
      std::max(width(), height()) > MaxLogicalClientSide(scale)) {
    return 1.0;
  }
  return scale;
}

void ClientArea::ShowChanges() {
  const PixelParts parts = surface_.TakeChangedParts();
  std::vector<QRect> rects;
  QRegion region;
  for (const PixelRect& changed : parts) {
    const PixelRect r = surface_.LogicalCover(changed);
    rects.emplace_back(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // Where the client area starts between two device pixels, Qt's device pixels of a logical
    // rectangle are not quite the surface's: one pixel more each way holds them all.
    if (surface_.Scale() != 1.0) {
      rects.back() = rects.back().adjusted(-1, -1, 1, 1) & rect();
    }
    region += rects.back();
  }
  if (rects.empty()) {
    return;
  }
  if (ShowOnLayers(rects)) {
    ++shownDirectly_;
    ++shownOnLayers_;
  } else if (ShowDirectly(rects)) {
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
  const double scale = surface_.Scale();
  // Until its window is first exposed, a store has no image behind it yet (Qt's X11 store under
  // a scaled screen then fails inside beginPaint): the first paint event makes it.
  if (!isVisible() || !updatesEnabled() || handle == nullptr || store == nullptr ||
      !handle->isExposed() || store->size().isEmpty() || devicePixelRatioF() != scale) {
    return false;
  }
  // The store's rows are device pixels: the client area must start on a whole one.
  const QPoint logicalOffset = mapTo(top, QPoint(0, 0));
  const QPoint offset(nearest(logicalOffset.x() * scale), nearest(logicalOffset.y() * scale));
  if (offset.x() != logicalOffset.x() * scale || offset.y() != logicalOffset.y() * scale) {
    return false;
  }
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
    region += rect.translated(logicalOffset);
  }
  // The device pixels of the logical rectangles, which hold every changed pixel.
  std::vector<QRect> deviceRects;
  QRect bounds;
  for (const QRect& rect : rects) {
    const int left = surface_.DeviceX(rect.left());
    const int upper = surface_.DeviceY(rect.top());
    deviceRects.emplace_back(left, upper, surface_.DeviceX(rect.right() + 1) - left,
                             surface_.DeviceY(rect.bottom() + 1) - upper);
    bounds |= deviceRects.back().translated(offset);
  }
  store->beginPaint(region);
  QPaintDevice* device = store->paintDevice();
  bool written = false;
  if (device != nullptr && device->devType() == QInternal::Image) {
    auto* image = static_cast<QImage*>(device);
    // A paint event leaves the surface's pixels, opaque, in either format (X11 stores use the
    // premultiplied one at depth 24), and so do these rows.
    const QImage::Format format = image->format();
    if ((format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied) &&
        image->devicePixelRatio() == scale && image->rect().contains(bounds)) {
      const qsizetype to = image->bytesPerLine();
      const qsizetype from = surface_.BytesPerLine();
      uchar* const bits = image->bits();
      const auto* const pixels = reinterpret_cast<const uchar*>(surface_.Bits());
      for (const QRect& rect : deviceRects) {
        uchar* row =
            bits + (rect.top() + offset.y()) * to + qsizetype{4} * (rect.left() + offset.x());
        const uchar* source = pixels + rect.top() * from + qsizetype{4} * rect.left();
        for (int y = 0; y < rect.height(); ++y, row += to, source += from) {
          CopyOpaque(reinterpret_cast<uint32_t*>(row), reinterpret_cast<const uint32_t*>(source),
                     rect.width());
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

void ClientArea::SetLiveAreas(const std::vector<QRect>& areas) {
  if (areas == liveAreas_) {
    return;
  }
  // The caller paints the whole client area anew, under the layers' old places.
  if (layers_) {
    layers_->Remove();
  }
  liveAreas_ = areas;
}

// On native Wayland the live areas are shown on layers of their own (see WaylandLayers), at
// one device pixel per pixel; a frame changes nothing else. A change that reaches beyond them
// (a plot redrawn with its scales) goes to the layers and the usual way alike. Where layers
// cannot be, they step aside once the window's own surface holds what they showed.
bool ClientArea::ShowOnLayers(const std::vector<QRect>& rects) {
  QWidget* top = window();
  QWindow* handle = top->windowHandle();
  if (!isVisible() || !updatesEnabled() || handle == nullptr || devicePixelRatio() != 1.0) {
    RemoveLayers();
    return false;
  }
  if (!layers_) {
    if (layersTried_) {
      return false;
    }
    layersTried_ = true;
    layers_ = WaylandLayers::Create(handle);
    if (!layers_) {
      return false;
    }
  }
  // The window's Wayland surface begins at its frame, which Qt draws there.
  const QMargins frame = handle->frameMargins();
  const QPoint at = mapTo(top, QPoint(0, 0)) + QPoint(frame.left(), frame.top());
  if (!layers_->Place(handle, liveAreas_, at)) {
    return false;
  }
  if (!layers_->Show(surface_, rects)) {
    // The window's own surface shows the plots from here on.
    RemoveLayers();
    layers_.reset();
    return false;
  }
  return std::all_of(rects.begin(), rects.end(), [&](const QRect& rect) {
    return std::any_of(liveAreas_.begin(), liveAreas_.end(),
                       [&](const QRect& area) { return area.contains(rect); });
  });
}

void ClientArea::RemoveLayers() {
  if (!layers_ || !layers_->Placed()) {
    return;
  }
  QRegion live;
  for (const QRect& area : liveAreas_) {
    live += area;
  }
  if (isVisible() && updatesEnabled()) {
    repaint(live);
  }
  layers_->Remove();
}

void ClientArea::paintEvent(QPaintEvent* event) {
  // Moved to a screen of another scale: the picture is drawn anew for it first.
  if (SurfaceScale() != surface_.Scale() && onSizeChanged_) {
    onSizeChanged_();
  }
  if (surface_.Scale() != 1.0) {
    // Layers show device pixels one for one, so they step aside on a scaled screen; the whole
    // area is painted again where they were.
    if (layers_ && layers_->Placed()) {
      layers_->Remove();
      update();
    }
    PaintScaled(event->rect());
    return;
  }
  PaintDevicePixels(event->rect() & QRect(0, 0, surface_.Width(), surface_.Height()));
  // The layers cover these pixels on screen, so they show them too.
  if (layers_ && layers_->Placed()) {
    layers_->Show(surface_, std::vector<QRect>(event->region().begin(), event->region().end()));
  }
}

// The device pixels under `logical` go out as they are: an image of the widget's scale drawn
// where its pixels meet the screen's one for one.
void ClientArea::PaintScaled(const QRect& logical) {
  const QRect rect =
      QRect(QPoint(surface_.DeviceX(logical.left()), surface_.DeviceY(logical.top())),
            QPoint(surface_.DeviceX(logical.right() + 1) - 1,
                   surface_.DeviceY(logical.bottom() + 1) - 1)) &
      QRect(0, 0, surface_.Width(), surface_.Height());
  PaintDevicePixels(rect);
}

// The surface's device pixels in `rect`, in bands so that the copy stays small however large
// the window; at a scale other than 1 the bands carry the widget's ratio, so that their pixels
// meet the screen's one for one.
void ClientArea::PaintDevicePixels(const QRect& rect) {
  if (rect.isEmpty()) {
    return;
  }
  const double scale = surface_.Scale();
  constexpr int kBandRows = 64;
  QImage band(rect.width(), std::min(kBandRows, rect.height()), QImage::Format_RGB32);
  band.setDevicePixelRatio(scale);
  const int stride = surface_.BytesPerLine() / 4;
  QPainter painter(this);
  for (int top = rect.top(); top <= rect.bottom(); top += kBandRows) {
    const int rows = std::min(kBandRows, rect.bottom() + 1 - top);
    for (int y = 0; y < rows; ++y) {
      CopyOpaque(reinterpret_cast<uint32_t*>(band.scanLine(y)),
                 surface_.Bits() + (top + y) * stride + rect.left(), rect.width());
    }
    if (scale == 1.0) {
      painter.drawImage(QPoint(rect.left(), top), band, QRect(0, 0, rect.width(), rows));
    } else {
      painter.drawImage(
          QRectF(rect.left() / scale, top / scale, rect.width() / scale, rows / scale), band,
          QRectF(0, 0, rect.width(), rows));
    }
  }
}

void ClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The whole area is painted anew for its new size, layers' places and all.
  if (layers_) {
    layers_->Remove();
  }
  if (onSizeChanged_) {
    onSizeChanged_();
  }
}

void ClientArea::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  RemoveLayers();
}

void ClientArea::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The window's Wayland surface, which the layers stood on, goes with it.
  if (layers_) {
    layers_->Remove();
  }
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  if (onHover_) {
    onHover_(event->position().toPoint(), event->globalPosition().toPoint());
  }
}

void ClientArea::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  QToolTip::hideText();
}

}  // namespace vscope
