#include "capture/recording/CompletionSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace vscope {

CompletionSignal::CompletionSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void CompletionSignal::Raise() {
  if (fd_.valid()) {
    const uint64_t one = 1;
    // Only a counter at its limit refuses, and that one is readable already.
    [[maybe_unused]] const ssize_t written = write(fd_.get(), &one, sizeof one);
  }
}

void CompletionSignal::Clear() {
  if (fd_.valid()) {
    uint64_t count = 0;
    // Reading resets the counter; a signal with nothing raised refuses, which is as good.
    [[maybe_unused]] const ssize_t got = read(fd_.get(), &count, sizeof count);
  }
}

}  // namespace vscope
