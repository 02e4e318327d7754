/*
 * Sets up libpulse's threaded main loop and context, connects them by a deadline, and lets callers
 * wait on server events with a timeout. Callbacks on the main loop's thread bump an event counter
 * and wake a condition variable. WaitUntil lets go of the loop's lock while it sleeps on that
 * variable, then takes it back to check its condition again. FinishOperation builds on WaitUntil
 * to see one operation through.
 */
#include "capture/backends/pulse/PulseConnection.h"

namespace vscope {
namespace {

void ContextStateChanged(pa_context* /*context*/, void* connection) {
  PulseConnection::NotifyCallback(connection);
}

}  // namespace

std::unique_ptr<PulseConnection> PulseConnection::Connect(const char* clientName,
                                                          Clock::time_point deadline,
                                                          bool* silent) {
  if (silent != nullptr) {
    *silent = false;
  }
  // Made before any libpulse object, so on each early return the destructor frees whatever was
  // created so far.
  std::unique_ptr<PulseConnection> connection(new PulseConnection());
  connection->loop_ = pa_threaded_mainloop_new();
  if (connection->loop_ == nullptr) {
    return nullptr;
  }
  connection->context_ =
      pa_context_new(pa_threaded_mainloop_get_api(connection->loop_), clientName);
  if (connection->context_ == nullptr) {
    return nullptr;
  }
  // The callback is set before the loop starts, so no state change goes unnoticed.
  pa_context_set_state_callback(connection->context_, &ContextStateChanged, connection.get());
  if (pa_threaded_mainloop_start(connection->loop_) < 0) {
    return nullptr;
  }
  PulseConnection& c = *connection;
  bool ready = false;
  {
    const Lock lock(c);
    // Starting a server is a desktop session's business, not a scope's: never autospawn.
    if (pa_context_connect(c.context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
      c.WaitUntil(
          [&c] { return !c.ContextGood() || pa_context_get_state(c.context_) == PA_CONTEXT_READY; },
          deadline);
      ready = pa_context_get_state(c.context_) == PA_CONTEXT_READY;
      if (silent != nullptr) {
        *silent = !ready && c.ContextGood();  // still connecting when time ran out
      }
    }
  }
  return ready ? std::move(connection) : nullptr;
}

PulseConnection::~PulseConnection() {
  if (context_ != nullptr) {
    if (loop_ != nullptr) {
      // The callback is cleared under the loop's lock, so it cannot run against an object that is
      // being destroyed.
      pa_threaded_mainloop_lock(loop_);
    }
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    if (loop_ != nullptr) {
      pa_threaded_mainloop_unlock(loop_);
    }
  }
  if (loop_ != nullptr) {
    // The loop is stopped only after the lock is released, since stopping waits for the loop's
    // thread, which may need that lock.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }
}

bool PulseConnection::ContextGood() const {
  return PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
}

void PulseConnection::Notify() {
  {
    const std::lock_guard lock(mutex_);
    ++events_;
  }
  woken_.notify_all();
}

void PulseConnection::NotifyCallback(void* connection) {
  static_cast<PulseConnection*>(connection)->Notify();
}

bool PulseConnection::WaitUntil(const std::function<bool()>& done, Clock::time_point deadline) {
  for (;;) {
    // Taken while the main loop is locked: a callback can only come after it, so none is missed.
    uint64_t seen = 0;
    {
      const std::lock_guard lock(mutex_);
      seen = events_;
    }
    if (done()) {
      return true;
    }
    if (Clock::now() >= deadline) {
      return false;
    }
    // Unlocking lets the main loop's thread run callbacks. Waking on a changed counter rather than
    // a flag catches an event that came between reading `seen` and waiting.
    pa_threaded_mainloop_unlock(loop_);
    {
      std::unique_lock lock(mutex_);
      woken_.wait_until(lock, deadline, [this, seen] { return events_ != seen; });
    }
    pa_threaded_mainloop_lock(loop_);
  }
}

bool FinishOperation(PulseConnection& connection, pa_operation* operation,
                     PulseConnection::Clock::time_point deadline) {
  if (operation == nullptr) {
    return false;
  }
  const bool finished = connection.WaitUntil(
      [&] {
        return pa_operation_get_state(operation) != PA_OPERATION_RUNNING ||
               !connection.ContextGood();
      },
      deadline);
  const bool done = finished && pa_operation_get_state(operation) == PA_OPERATION_DONE;
  // An operation still running at the deadline, or after the context failed, is cancelled so that
  // its callback no longer reaches the caller's user data.
  if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
    pa_operation_cancel(operation);
  }
  pa_operation_unref(operation);
  return done;
}

}  // namespace vscope
