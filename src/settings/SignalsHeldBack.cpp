/*
 * Holds back termination signals for as long as an object lives. The constructor changes only the
 * signals whose action is the default: the three listed signals get a handler that records the
 * first one to arrive, and SIGXFSZ is ignored. changed_ records which signals were changed, so the
 * destructor restores exactly those. Afterwards it sends the recorded signal to the process again.
 */
#include "settings/SignalsHeldBack.h"

#include <signal.h>
#include <unistd.h>

#include <array>

namespace vscope {
namespace {

constexpr std::array kHeldBack = {SIGHUP, SIGINT, SIGTERM};
// This is the bit after the three signal bits: 1 << 3, which is 8.
constexpr unsigned kFileSizeBit = 1u << kHeldBack.size();

volatile sig_atomic_t pendingSignal = 0;

// Only the first signal is kept; any later ones are dropped.
void Remember(int signal) {
  if (pendingSignal == 0) {
    pendingSignal = signal;
  }
}

bool IsDefault(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
}

bool SetAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // With SA_RESTART, a slow system call interrupted by the handler is resumed instead of failing
  // with EINTR.
  action.sa_flags = SA_RESTART;
  return ::sigaction(signal, &action, nullptr) == 0;
}

}  // namespace

SignalsHeldBack::SignalsHeldBack() {
  for (std::size_t i = 0; i < kHeldBack.size(); ++i) {
    if (IsDefault(kHeldBack[i]) && SetAction(kHeldBack[i], Remember)) {
      changed_ |= 1u << i;
    }
  }
  if (IsDefault(SIGXFSZ) && SetAction(SIGXFSZ, SIG_IGN)) {
    changed_ |= kFileSizeBit;
  }
}

SignalsHeldBack::~SignalsHeldBack() {
  if ((changed_ & kFileSizeBit) != 0) {
    SetAction(SIGXFSZ, SIG_DFL);
  }
  // The default actions must be back in place before the kill below, or the signal would only be
  // recorded again.
  for (std::size_t i = 0; i < kHeldBack.size(); ++i) {
    if ((changed_ & (1u << i)) != 0) {
      SetAction(kHeldBack[i], SIG_DFL);
    }
  }
  // Now it does what it would have done at once: end the process.
  if (const int signal = pendingSignal; signal != 0 && (changed_ & ~kFileSizeBit) != 0) {
    pendingSignal = 0;
    ::kill(::getpid(), signal);
  }
}

}  // namespace vscope
