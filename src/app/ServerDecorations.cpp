/*
 * Finds whether the Wayland compositor advertises the xdg-decoration manager. A registry on a
 * private queue reports each global to a listener that flags that name, and one round trip on the
 * queue collects them.
 */
#include "app/ServerDecorations.h"

#include <wayland-client.h>

#include <qpa/qplatformnativeinterface.h>
#include <QGuiApplication>
#include <cstring>

namespace vscope {
namespace {

// Registry callback for each advertised global; `data` is the flag that AskTheCompositor owns.
void Global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
    *static_cast<bool*>(data) = true;
  }
}

// The listener struct needs this slot; a removed global changes nothing here.
void GlobalRemove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistry{Global, GlobalRemove};

// Lists the compositor's globals on a queue of our own, so that Qt dispatches nothing for it.
bool AskTheCompositor() {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    return false;
  }
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  auto* display = native != nullptr
                      ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"))
                      : nullptr;
  if (display == nullptr) {
    return false;
  }
  wl_event_queue* queue = wl_display_create_queue(display);
  if (queue == nullptr) {
    return false;
  }
  bool offered = false;
  if (auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display))) {
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    // The wrapper only routes the registry's creation to the private queue; the registry keeps
    // that queue once made.
    wl_proxy_wrapper_destroy(wrapped);
    if (registry != nullptr) {
      wl_registry_add_listener(registry, &kRegistry, &offered);
      // A failed round trip counts as not offered, whatever the listener saw.
      if (wl_display_roundtrip_queue(display, queue) < 0) {
        offered = false;
      }
      wl_registry_destroy(registry);
    }
  }
  wl_event_queue_destroy(queue);
  return offered;
}

}  // namespace

bool CompositorDrawsTitleBars() {
  static const bool draws = AskTheCompositor();
  return draws;
}

}  // namespace vscope
