/*
 * Writes a throttled progress line to a terminal and rewrites it in place with a carriage return.
 */
#include "render/Progress.h"

#include <unistd.h>

namespace vscope {

Progress::Progress(std::FILE* out) : out_(isatty(fileno(out)) ? out : nullptr) {}

void Progress::Show(uint64_t frame, std::optional<uint64_t> last) {
  if (out_ == nullptr) {
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  // The last frame is always written, whatever the 100 ms spacing.
  if (frame != last && now < next_) {
    return;
  }
  next_ = now + std::chrono::milliseconds(100);
  if (last) {
    // Example: frame 49 of last 99 shows (50 * 100) / 100 = 50%.
    std::fprintf(out_, "\rvantor-scope-render: frame %llu, last %llu, %llu%% done",
                 static_cast<unsigned long long>(frame), static_cast<unsigned long long>(*last),
                 static_cast<unsigned long long>((frame + 1) * 100 / (*last + 1)));
  } else {
    std::fprintf(out_, "\rvantor-scope-render: frame %llu", static_cast<unsigned long long>(frame));
  }
  std::fflush(out_);
  shown_ = true;
}

// Writes the closing newline only if a line was shown.
void Progress::End() {
  if (shown_) {
    std::fputc('\n', out_);
    std::fflush(out_);
    shown_ = false;
  }
}

}  // namespace vscope
