#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "display/Surface.h"

namespace vscope {

class WaylandLayers;

// The main window's client area: shows the window surface, on which the program draws the
// background, bevels, labels and plots. A size change asks for a full paint of the surface;
// Qt's own paint events only copy the surface to the screen.
class ClientArea : public QWidget {
  Q_OBJECT
 public:
  ClientArea(Surface& surface, QWidget* parent);
  ~ClientArea() override;

  void SetSizeChanged(std::function<void()> onSizeChanged) {
    onSizeChanged_ = std::move(onSizeChanged);
  }
  // Called as the pointer moves over the area (not over its controls), with the pointer's
  // place on the area and on the screen; a move off the area ends the read-out.
  void SetHover(std::function<void(const QPoint& local, const QPoint& global)> onHover) {
    onHover_ = std::move(onHover);
    setMouseTracking(true);
  }
  // Shows the part of the surface that drawing changed since the last call.
  void ShowChanges();
  // The scale the surface is drawn at: the screen's device pixels per pixel where the surface
  // can take it (up to 4, within the client area's cap of device pixels), else 1, and Qt
  // scales the picture: a client area larger than the cap for a moment (just moved to a screen
  // of a higher scale, before the window takes that screen's cap) costs no more than at 1.
  double SurfaceScale() const;
  // How many ShowChanges calls put their pixels on the window's backing store themselves,
  // without a paint event.
  uint64_t ShownDirectly() const { return shownDirectly_; }
  // Where frames change pixels (the plots), which native Wayland shows on layers of their own.
  void SetLiveAreas(const std::vector<QRect>& areas);
  // How many of the ShowChanges calls above went to those layers.
  uint64_t ShownOnLayers() const { return shownOnLayers_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool ShowDirectly(const std::vector<QRect>& rects);
  void PaintScaled(const QRect& logical);
  void PaintDevicePixels(const QRect& rect);
  bool ShowOnLayers(const std::vector<QRect>& rects);
  void RemoveLayers();

  Surface& surface_;
  std::function<void()> onSizeChanged_;
  std::function<void(const QPoint&, const QPoint&)> onHover_;
  uint64_t shownDirectly_ = 0;
  std::vector<QRect> liveAreas_;
  std::unique_ptr<WaylandLayers> layers_;
  bool layersTried_ = false;
  uint64_t shownOnLayers_ = 0;
};

}  // namespace vscope
