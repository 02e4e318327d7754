#pragma once

// What the renderer does when it is told to stop (SIGINT, SIGTERM, SIGHUP): it removes every
// staging file, says in one line what happened, and ends by the same signal, so that the
// caller sees the usual status. The signals are blocked in every thread and answered by one
// thread of the guard's own, where any call is safe; no handler ever interrupts a write.
//
// A file-size limit (SIGXFSZ) and a reader that goes away (SIGPIPE) end nothing by themselves:
// both are ignored, so the write fails with EFBIG or EPIPE and is reported like any failed write.

#include <functional>
#include <string>
#include <thread>

#include <signal.h>

namespace vscope {

class SignalGuard {
 public:
  // Create it before any other thread, so that every thread inherits the blocked signals.
  // `note`, if set, adds what was written so far to the message; it runs on the guard's thread
  // (or on the one that destroys the guard), so it reads only what is safe to read from there.
  explicit SignalGuard(std::function<std::string()> note = {});
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;
  // Stops answering; a signal that came meanwhile still gets its clean-up and message.
  ~SignalGuard();

 private:
  void Watch();
  [[noreturn]] void End(int signo);

  sigset_t stopping_{};
  sigset_t previous_{};
  int signalFd_ = -1;
  int wakeFd_ = -1;
  std::function<std::string()> note_;
  std::thread watcher_;
};

}  // namespace vscope
