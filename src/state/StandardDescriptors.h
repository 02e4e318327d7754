#pragma once

namespace vscope {

// Which of the standard descriptors the program was started without.
struct ClosedStandardDescriptors {
  bool input = false;   // 0
  bool output = false;  // 1
  bool error = false;   // 2
};

// Opens /dev/null, for reading and writing, on each of descriptors 0, 1 and 2 that is closed,
// and says which were. Started with one of them closed (`prog >&-`), a program hands its number
// to the next descriptor it makes, a signal or wake-up descriptor, a socket or a file, and
// whatever it then prints to standard output or error goes into that one. Call it first thing
// in main, before anything makes a descriptor. A descriptor for which /dev/null cannot be
// opened stays closed.
ClosedStandardDescriptors OpenClosedStandardDescriptors();

}  // namespace vscope
