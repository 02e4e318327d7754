#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <memory>
#include <vector>

#include "display/Surface.h"

class QWindow;
struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;

namespace vscope {

// Rectangles of a window shown on Wayland subsurfaces of their own, filled from a raster
// surface's pixels in shared-memory buffers that this class keeps.
//
// A frame shown through Qt's backing store costs the compositor two messages (the earlier
// buffer's release and a frame callback), and each message wakes both of Qt's Wayland event
// threads and then the GUI thread; while the compositor still holds the front buffer, Qt also
// copies the whole window into the other buffer. A subsurface of our own asks for no frame
// callback, and its buffers need only the rectangles that changed since each was last shown:
// one message a frame, and no whole-window copy.
class WaylandLayers {
  struct Key {
    explicit Key() = default;
  };

 public:
  // Null unless `window` is shown natively on Wayland by a compositor that offers subsurfaces
  // and shared-memory buffers.
  static std::unique_ptr<WaylandLayers> Create(QWindow* window);
  // For Create only.
  WaylandLayers(Key, wl_display* display);
  ~WaylandLayers();
  WaylandLayers(const WaylandLayers&) = delete;
  WaylandLayers& operator=(const WaylandLayers&) = delete;

  // Puts a layer over each of `places` (surface coordinates) on `window`'s Wayland surface,
  // where `pixelsAt` is the surface's pixel (0, 0), or keeps the layers already there. A hidden
  // window loses its Wayland surface and a shown one gets a new one, whose layers are new. The
  // first frame a layer shows covers its whole place. False while the window has no surface.
  bool Place(QWindow* window, const std::vector<QRect>& places, QPoint pixelsAt);
  bool Placed() const { return !layers_.empty(); }
  // Shows `changed` (surface coordinates) where it meets the layers. False when a layer got
  // no buffer (the connection failed, or memory ran out): it shows what it showed before.
  bool Show(const Surface& pixels, const std::vector<QRect>& changed);
  // The pixels of the buffer that layer `index` gave the compositor last (a compositor repaints
  // only what a frame damaged, so its output alone shows no stale pixels elsewhere).
  QImage LastShown(size_t index) const;
  // Takes the layers away; the window's own surface shows what lies under them.
  void Remove();

 private:
  struct Buffer;
  struct Layer;
  Buffer* FreeBuffer(Layer& layer);
  bool ShowLayer(Layer& layer, const Surface& pixels, const QRegion& changed);
  bool Bind();

  wl_display* display_;
  wl_event_queue* queue_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  uint32_t compositorVersion_ = 0;
  wl_subcompositor* subcompositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  wl_surface* parent_ = nullptr;
  QPoint pixelsAt_;
  std::vector<std::unique_ptr<Layer>> layers_;

  friend struct WaylandLayersListeners;
};

}  // namespace vscope
