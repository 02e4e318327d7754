/*
 * Times a window's answer to a _NET_WM_PING. The constructor connects, looks up two atoms and
 * takes substructure redirection on the root, keeping no connection if a step fails. Ping sends
 * the ping and reads events until an answer with the same stamp arrives or the limit passes.
 */
#include "WindowPing.h"

#include <poll.h>

#include <cstdlib>
#include <cstring>

namespace vscope::testing {
namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr);
  // A failed lookup gives XCB_ATOM_NONE, and the caller frees the reply.
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

}  // namespace

WindowPing::WindowPing(const std::string& display) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  // xcb_connect returns a connection object even on failure, so it must still be disconnected.
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return;
  }
  connection_ = connection;
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  protocols_ = Atom(connection_, "WM_PROTOCOLS");
  ping_ = Atom(connection_, "_NET_WM_PING");
  // The answer comes to the root window with these masks, as for a window manager.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
  xcb_generic_error_t* error = xcb_request_check(
      connection_,
      xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask));
  // Only one client may hold substructure redirection on a window, so this fails where a window
  // manager runs, and Ping then returns nothing.
  if (error != nullptr) {
    std::free(error);
    xcb_disconnect(connection_);
    connection_ = nullptr;
  }
}

WindowPing::~WindowPing() {
  if (connection_ != nullptr) {
    xcb_disconnect(connection_);
  }
}

std::optional<std::chrono::milliseconds> WindowPing::Ping(uint32_t window,
                                                          std::chrono::milliseconds limit) {
  if (connection_ == nullptr) {
    return std::nullopt;
  }
  // Each ping gets a new stamp, starting at 1, so a late answer to an earlier timed-out ping does
  // not match.
  const uint32_t stamp = ++serial_;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = protocols_;
  message.data.data32[0] = ping_;
  message.data.data32[1] = stamp;
  message.data.data32[2] = window;
  const auto sent = Clock::now();
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  // Without the flush the buffered ping could stay unsent while the loop waits.
  xcb_flush(connection_);
  const auto end = sent + limit;
  while (Clock::now() < end) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      // The top bit marks events delivered by SendEvent, so it is masked off before comparing the
      // type.
      const bool answer =
          (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
          reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == ping_ &&
          reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[1] == stamp;
      std::free(event);
      if (answer) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
      }
    }
    pollfd wait{xcb_get_file_descriptor(connection_), POLLIN, 0};
    // The wait is at least 1 ms: with 0.4 ms left the cast gives 0, and poll with 0 returns at
    // once and spins.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    ::poll(&wait, 1, static_cast<int>(std::max<int64_t>(1, left.count())));
  }
  return std::nullopt;
}

}  // namespace vscope::testing
