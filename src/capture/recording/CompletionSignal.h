#pragma once

#include "state/FileDescriptor.h"

namespace vscope {

// A descriptor that turns readable when a recording buffer completes, so that a reader can
// sleep in its own event loop, next to its other inputs, until there is a buffer to show.
// Raised from the filling thread, cleared by the reader; raises before a clear count once.
class CompletionSignal {
 public:
  CompletionSignal();
  CompletionSignal(const CompletionSignal&) = delete;
  CompletionSignal& operator=(const CompletionSignal&) = delete;

  // -1 when the system gave no descriptor: readers then wait the classic way.
  int Descriptor() const { return fd_.get(); }
  void Raise();
  void Clear();

 private:
  FileDescriptor fd_;
};

}  // namespace vscope
