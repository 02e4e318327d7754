/*
 * Puts the plots on Wayland subsurfaces above the window's own surface and fills them from
 * shared-memory buffers. Create binds the compositor, subcompositor and shm globals on a private
 * event queue and gives nothing back if any is missing. Place builds one layer per rectangle and
 * rebuilds them only when the parent surface, the offset or the rectangles change. Show copies
 * each layer's changed pixels into a buffer the compositor has released, keeping per buffer what
 * it has missed, and commits it. Place must run before Show, which returns false when a layer got
 * no buffer.
 */
#include "app/WaylandLayers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <qpa/qplatformnativeinterface.h>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstring>

#include "app/OpaquePixels.h"

namespace vscope {

namespace {

// Enough for a compositor that holds the buffer it shows until the next one arrives, and one
// more while a release is on its way.
constexpr size_t kMostBuffers = 3;

}  // namespace

// One wl_buffer over a mapped memfd of stride × height bytes, in XRGB8888.
struct WaylandLayers::Buffer {
  wl_buffer* buffer = nullptr;
  uchar* pixels = nullptr;
  size_t bytes = 0;
  int stride = 0;
  // Set after the commit that shows it; the Release listener clears it. FreeBuffer hands out only
  // buffers where it is false.
  bool busy = false;
  // What changed on the layer since this buffer was last shown (layer coordinates).
  QRegion stale;

  Buffer() = default;
  // The destructor destroys the wl_buffer and unmaps the pixels, so a copy would free both twice.
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() {
    if (buffer != nullptr) {
      wl_buffer_destroy(buffer);
    }
    if (pixels != nullptr) {
      munmap(pixels, bytes);
    }
  }
};

// One subsurface at `place` with its own buffers; `front` points into `buffers` and never owns.
struct WaylandLayers::Layer {
  QRect place;  // surface coordinates
  wl_surface* surface = nullptr;
  wl_subsurface* subsurface = nullptr;
  // False until the first ShowLayer, which then damages the whole layer and commits the parent.
  bool shown = false;
  Buffer* front = nullptr;  // the one last attached
  std::vector<std::unique_ptr<Buffer>> buffers;

  Layer() = default;
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;
  // The subsurface role goes before the surface that carries it.
  ~Layer() {
    if (subsurface != nullptr) {
      wl_subsurface_destroy(subsurface);
    }
    if (surface != nullptr) {
      wl_surface_destroy(surface);
    }
  }
};

struct WaylandLayersListeners {
  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    auto* self = static_cast<WaylandLayers*>(data);
    // Capped at 4 so that ShowLayer can pick damage_buffer only where it was bound.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
      // Version 4 damages in buffer pixels.
      self->compositorVersion_ = std::min<uint32_t>(version, 4);
      self->compositor_ = static_cast<wl_compositor*>(
          wl_registry_bind(registry, name, &wl_compositor_interface, self->compositorVersion_));
    } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0) {
      self->subcompositor_ = static_cast<wl_subcompositor*>(
          wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
      self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
  }
  static void GlobalRemove(void*, wl_registry*, uint32_t) {}
  // `data` is the Buffer registered in FreeBuffer; the event is read off queue_ only by the
  // dispatches in FreeBuffer.
  static void Release(void* data, wl_buffer*) {
    static_cast<WaylandLayers::Buffer*>(data)->busy = false;
  }

  static constexpr wl_registry_listener kRegistry{Global, GlobalRemove};
  static constexpr wl_buffer_listener kBuffer{Release};
};

std::unique_ptr<WaylandLayers> WaylandLayers::Create(QWindow* window) {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    return nullptr;
  }
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (native == nullptr || window == nullptr) {
    return nullptr;
  }
  auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
  if (display == nullptr) {
    return nullptr;
  }
  // A null result from Bind drops the half-bound object, whose destructor frees whatever was
  // bound.
  auto layers = std::make_unique<WaylandLayers>(Key{}, display);
  if (!layers->Bind()) {
    return nullptr;
  }
  return layers;
}

WaylandLayers::WaylandLayers(Key, wl_display* display) : display_(display) {}

// The layers' objects live on a queue of their own: Qt's event threads read the messages for
// them off the connection, and this class takes them (buffer releases) when it next needs a
// buffer, without Qt dispatching anything for it.
bool WaylandLayers::Bind() {
  queue_ = wl_display_create_queue(display_);
  if (queue_ == nullptr) {
    return false;
  }
  // The registry is made through a wrapper set to queue_, so its global events, and those of
  // everything bound from it, land on queue_ and not on Qt's default queue.
  auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
  if (wrapped == nullptr) {
    return false;
  }
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue_);
  registry_ = wl_display_get_registry(wrapped);
  // Only the wrapper goes; the registry keeps queue_.
  wl_proxy_wrapper_destroy(wrapped);
  if (registry_ == nullptr) {
    return false;
  }
  wl_registry_add_listener(registry_, &WaylandLayersListeners::kRegistry, this);
  // One round trip on queue_ delivers every global to Global before the check below.
  if (wl_display_roundtrip_queue(display_, queue_) < 0) {
    return false;
  }
  return compositor_ != nullptr && subcompositor_ != nullptr && shm_ != nullptr;
}

WaylandLayers::~WaylandLayers() {
  // Layers go first: their buffers and surfaces were made from the globals destroyed after them.
  layers_.clear();
  if (shm_ != nullptr) {
    wl_shm_destroy(shm_);
  }
  if (subcompositor_ != nullptr) {
    wl_subcompositor_destroy(subcompositor_);
  }
  if (compositor_ != nullptr) {
    wl_compositor_destroy(compositor_);
  }
  if (registry_ != nullptr) {
    wl_registry_destroy(registry_);
  }
  if (queue_ != nullptr) {
    // Sends the queued destroy requests before the queue itself goes.
    wl_display_flush(display_);
    wl_event_queue_destroy(queue_);
  }
}

bool WaylandLayers::Place(QWindow* window, const std::vector<QRect>& places, QPoint pixelsAt) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  auto* parent = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
  if (parent == nullptr) {
    Remove();
    return false;
  }
  // For example, the same parent and offset with two layers matching two equal rectangles keeps
  // the layers and their buffers; any change rebuilds all.
  bool same = parent == parent_ && pixelsAt == pixelsAt_ && places.size() == layers_.size();
  for (size_t i = 0; same && i < places.size(); ++i) {
    same = layers_[i]->place == places[i];
  }
  if (same) {
    return true;
  }
  Remove();
  parent_ = parent;
  pixelsAt_ = pixelsAt;
  for (const QRect& place : places) {
    auto layer = std::make_unique<Layer>();
    layer->place = place;
    layer->surface = wl_compositor_create_surface(compositor_);
    layer->subsurface = wl_subcompositor_get_subsurface(subcompositor_, layer->surface, parent_);
    // With pixelsAt (0, 20) and a place at (10, 5), the subsurface sits at (10, 25) on the parent.
    const QPoint at = pixelsAt + place.topLeft();
    wl_subsurface_set_position(layer->subsurface, at.x(), at.y());
    // The window below takes the pointer; the layer only shows pixels.
    wl_region* none = wl_compositor_create_region(compositor_);
    wl_surface_set_input_region(layer->surface, none);
    wl_region_destroy(none);
    // The whole layer is declared opaque; CopyOpaque fills what is shown.
    wl_region* opaque = wl_compositor_create_region(compositor_);
    wl_region_add(opaque, 0, 0, place.width(), place.height());
    wl_surface_set_opaque_region(layer->surface, opaque);
    wl_region_destroy(opaque);
    layers_.push_back(std::move(layer));
  }
  return true;
}

QImage WaylandLayers::LastShown(size_t index) const {
  if (index >= layers_.size() || layers_[index]->front == nullptr) {
    return {};
  }
  const Layer& layer = *layers_[index];
  // The copy outlives the buffer, which a later Show may overwrite.
  return QImage(layer.front->pixels, layer.place.width(), layer.place.height(), layer.front->stride,
                QImage::Format_RGB32)
      .copy();
}

void WaylandLayers::Remove() {
  if (layers_.empty()) {
    return;
  }
  // A subsurface leaves the screen as it goes, without a commit of the window's surface.
  layers_.clear();
  parent_ = nullptr;
  wl_display_flush(display_);
}

bool WaylandLayers::Show(const Surface& pixels, const std::vector<QRect>& changed) {
  bool shown = true;
  for (const auto& layer : layers_) {
    QRegion region;
    // A layer never shown needs its whole place, whatever `changed` says.
    if (!layer->shown) {
      region = layer->place;
    } else {
      for (const QRect& rect : changed) {
        region += rect & layer->place;
      }
    }
    // A layer without change takes no buffer and commits nothing.
    if (!region.isEmpty() && !ShowLayer(*layer, pixels, region)) {
      shown = false;
    }
  }
  wl_display_flush(display_);
  return shown;
}

WaylandLayers::Buffer* WaylandLayers::FreeBuffer(Layer& layer) {
  // Runs at most twice: once on what is already read, once after one round trip.
  for (bool waited = false;; waited = true) {
    // Releases that Qt's threads have read wait on our queue.
    if (wl_display_dispatch_queue_pending(display_, queue_) < 0) {
      return nullptr;
    }
    for (const auto& buffer : layer.buffers) {
      if (!buffer->busy) {
        return buffer.get();
      }
    }
    // Fewer than three buffers and none free: a new one is made below.
    if (layer.buffers.size() < kMostBuffers) {
      break;
    }
    // Every buffer is still on the screen: wait for the compositor to give one back, once. A
    // compositor that keeps them all past a round trip is not waited on frame after frame: the
    // window's own surface takes the plots back.
    if (waited || wl_display_roundtrip_queue(display_, queue_) < 0) {
      return nullptr;
    }
  }
  const int width = layer.place.width();
  const int height = layer.place.height();
  auto buffer = std::make_unique<Buffer>();
  buffer->stride = width * 4;
  // A 300 × 200 layer: stride 1200, 240000 bytes.
  buffer->bytes = static_cast<size_t>(buffer->stride) * static_cast<size_t>(height);
  const int fd = memfd_create("vantor-scope-layer", MFD_CLOEXEC);
  if (fd < 0) {
    return nullptr;
  }
  if (ftruncate(fd, static_cast<off_t>(buffer->bytes)) != 0) {
    close(fd);
    return nullptr;
  }
  void* map = mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  buffer->pixels = static_cast<uchar*>(map);
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(buffer->bytes));
  // The mapping stays valid after the descriptor is closed.
  close(fd);
  buffer->buffer =
      wl_shm_pool_create_buffer(pool, 0, width, height, buffer->stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  wl_buffer_add_listener(buffer->buffer, &WaylandLayersListeners::kBuffer, buffer.get());
  // A new buffer holds nothing yet, so its first use copies the whole layer.
  buffer->stale = QRect(0, 0, width, height);
  layer.buffers.push_back(std::move(buffer));
  return layer.buffers.back().get();
}

bool WaylandLayers::ShowLayer(Layer& layer, const Surface& pixels, const QRegion& changed) {
  Buffer* buffer = FreeBuffer(layer);
  if (buffer == nullptr) {
    return false;
  }
  // `changed` is in surface coordinates; the buffers work in layer coordinates.
  const QRegion local = changed.translated(-layer.place.topLeft());
  for (const auto& other : layer.buffers) {
    if (other.get() != buffer) {
      // Every other buffer misses this change and must take it when it is next reused.
      other->stale += local;
    }
  }
  const QRect inside(0, 0, layer.place.width(), layer.place.height());
  const QRect onSurface(0, 0, pixels.Width(), pixels.Height());
  const int from = pixels.BytesPerLine();
  const auto* const source = reinterpret_cast<const uchar*>(pixels.Bits());
  // This buffer gets what it missed plus the new change. With three buffers, a rectangle changed
  // while buffer A is shown is copied again into B and C on their next turns.
  for (const QRect& r : buffer->stale + local) {
    // Clipped to the layer and to the source surface, so a layer reaching past the Surface copies
    // only what exists.
    const QRect rect = r & inside & onSurface.translated(-layer.place.topLeft());
    const int left = layer.place.left() + rect.left();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      CopyOpaque(reinterpret_cast<uint32_t*>(buffer->pixels + y * buffer->stride) + rect.left(),
                 reinterpret_cast<const uint32_t*>(source + (layer.place.top() + y) * from) + left,
                 rect.width());
    }
  }
  buffer->stale = QRegion();

  wl_surface_attach(layer.surface, buffer->buffer, 0, 0);
  // After the first show only the new change is damaged: the buffer's stale part was already on
  // screen from other buffers.
  for (const QRect& r : layer.shown ? local : QRegion(inside)) {
    if (compositorVersion_ >= 4) {
      // Version 4 takes buffer pixels; earlier versions take surface coordinates.
      wl_surface_damage_buffer(layer.surface, r.x(), r.y(), r.width(), r.height());
    } else {
      wl_surface_damage(layer.surface, r.x(), r.y(), r.width(), r.height());
    }
  }
  wl_surface_commit(layer.surface);
  buffer->busy = true;
  layer.front = buffer;
  if (!layer.shown) {
    // A new subsurface waits for its parent's commit, which brings its place and its first
    // buffer on screen together; from then on its own commits show its frames.
    layer.shown = true;
    // Brings the place and the first buffer on screen together; desync then lets the layer's own
    // commits show later frames without the parent.
    wl_surface_commit(parent_);
    wl_subsurface_set_desync(layer.subsurface);
  }
  return true;
}

}  // namespace vscope
