#pragma once

// One connection to the sound server over libpulse's threaded main loop. libpulse has no
// timeouts of its own for connecting or for a server that stops answering, so every wait here
// has a deadline: a frozen server costs the caller at most that long, never a hang.

#include <pulse/pulseaudio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace vscope {

class PulseConnection {
 public:
  using Clock = std::chrono::steady_clock;

  // Connects to the server the environment names (PULSE_SERVER, else the user's runtime
  // folder) without starting one; null when none answers before `deadline`. `silent`, when
  // given, tells a server that took the connection and never answered from one that is absent.
  static std::unique_ptr<PulseConnection> Connect(const char* clientName,
                                                  Clock::time_point deadline,
                                                  bool* silent = nullptr);
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  pa_context* Context() const { return context_; }
  pa_threaded_mainloop* Loop() const { return loop_; }

  // Holds the main loop's lock: libpulse objects of this connection are touched only so.
  class Lock {
   public:
    explicit Lock(const PulseConnection& connection) : loop_(connection.loop_) {
      pa_threaded_mainloop_lock(loop_);
    }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

  // With the lock held: waits until `done` holds or `deadline` passes, letting the main loop
  // run meanwhile; `done` is evaluated with the lock held. Returns `done`'s last value.
  bool WaitUntil(const std::function<bool()>& done, Clock::time_point deadline);
  // Wakes WaitUntil; for the callbacks that libpulse calls on the main loop's thread.
  void Notify();
  // A libpulse callback that only wakes the connection passed as its user data.
  static void NotifyCallback(void* connection);

  bool ContextGood() const;

 private:
  PulseConnection() = default;

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  // Our own wake-up beside the main loop's lock: pa_threaded_mainloop_wait has no timeout.
  std::mutex mutex_;
  std::condition_variable woken_;
  uint64_t events_ = 0;
};

// Runs `operation` (null when libpulse could not start it) to its end or the deadline, with
// the lock held; the operation is cancelled when the deadline passes first.
bool FinishOperation(PulseConnection& connection, pa_operation* operation,
                     PulseConnection::Clock::time_point deadline);

}  // namespace vscope
