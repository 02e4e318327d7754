#pragma once

// Asks a window whether its program still answers, as a desktop does before it offers to end
// a program that has stopped answering: a _NET_WM_PING message that the program's event loop
// sends back to the root window. Only where no window manager holds the root window's
// redirection (a bare Xvfb), since the answer is read from there.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vscope::testing {

class WindowPing {
 public:
  // Connects to the display `display` names (":N").
  explicit WindowPing(const std::string& display);
  ~WindowPing();
  WindowPing(const WindowPing&) = delete;
  WindowPing& operator=(const WindowPing&) = delete;

  bool Connected() const { return connection_ != nullptr; }
  // How long the window took to answer one ping, or nothing when it did not answer within
  // `limit`.
  std::optional<std::chrono::milliseconds> Ping(uint32_t window, std::chrono::milliseconds limit);

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t protocols_ = 0;
  xcb_atom_t ping_ = 0;
  uint32_t serial_ = 0;
};

}  // namespace vscope::testing
