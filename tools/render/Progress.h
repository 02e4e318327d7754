#pragma once

// A progress line for long renders, kept up to date in place on a terminal; where standard
// error is not a terminal (a log, a pipe) nothing is written at all.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace vscope {

class Progress {
 public:
  explicit Progress(std::FILE* out);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() { End(); }

  // Frame `frame` of 0..`last` is done; shown at most ten times a second, and always the last.
  // Without a last frame (a file whose length is learnt by playing it) the line has no share.
  void Show(uint64_t frame, std::optional<uint64_t> last);
  // Ends the line, so that what is written next starts on a line of its own.
  void End();

 private:
  std::FILE* out_;  // null when not a terminal
  bool shown_ = false;
  std::chrono::steady_clock::time_point next_{};
};

}  // namespace vscope
