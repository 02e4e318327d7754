/*
 * Splits a frame-name pattern into the text before and after its one number field, plus the
 * field's width and pad character, and rebuilds a name for each frame by padding the frame number
 * on the left. Parse fills the parts once; Name only joins them.
 */
#include "render/FrameNames.h"

namespace vscope {
namespace {

constexpr size_t kMaxWidth = 20;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<FrameNames> FrameNames::Parse(std::string_view pattern, std::string& error) {
  FrameNames names;
  bool haveField = false;
  // Literal text goes to the prefix until the field is met, then to the suffix.
  std::string* text = &names.prefix_;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      *text += pattern[i];
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      *text += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    char pad = ' ';
    if (j < pattern.size() && pattern[j] == '0') {
      pad = '0';
      ++j;
    }
    size_t width = 0;
    // Stops reading once width passes 20, so a long digit run cannot overflow. Example: %021d
    // reads width 21 and is refused below.
    while (j < pattern.size() && IsDigit(pattern[j]) && width <= kMaxWidth) {
      width = width * 10 + static_cast<size_t>(pattern[j] - '0');
      ++j;
    }
    const bool isField =
        j < pattern.size() && (pattern[j] == 'd' || pattern[j] == 'i' || pattern[j] == 'u');
    if (!isField || width > kMaxWidth) {
      error = "\"" + std::string(pattern) +
              "\" may hold only one number field such as %05d (width up to 20) and %% for a "
              "percent sign";
      return std::nullopt;
    }
    // A second well-formed field is refused here, after the first one set haveField.
    if (haveField) {
      error = "\"" + std::string(pattern) + "\" holds more than one number field";
      return std::nullopt;
    }
    haveField = true;
    names.width_ = width;
    names.pad_ = pad;
    text = &names.suffix_;
    // Moves onto the conversion letter; the loop's ++i then steps past it.
    i = j;
  }
  if (!haveField) {
    error = "\"" + std::string(pattern) + "\" holds no number field such as %05d";
    return std::nullopt;
  }
  return names;
}

// Example: prefix out-, width 5, pad 0 and suffix .png give out-00042.png for frame 42; a number
// longer than the width, such as 123456, is kept whole as out-123456.png.
std::string FrameNames::Name(uint64_t frame) const {
  std::string number = std::to_string(frame);
  if (number.size() < width_) {
    number.insert(0, width_ - number.size(), pad_);
  }
  return prefix_ + number + suffix_;
}

}  // namespace vscope
