#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "display/Surface.h"
#include "display/TextPainter.h"

namespace vscope::testing {

struct DrawnText {
  std::string text;
  int32_t x;
  int32_t y;
  Rgb colour;
  bool operator==(const DrawnText&) const = default;
};

// Remembers every text drawn, and claims a fixed cell of 6 x 13 pixels per character.
class RecordingTextPainter final : public TextPainter {
 public:
  TextExtent Measure(std::string_view text) override {
    return {static_cast<int32_t>(6 * text.size()), 13};
  }
  void DrawText(Surface&, int32_t x, int32_t y, std::string_view text, Rgb colour) override {
    drawn.push_back({std::string(text), x, y, colour});
  }

  std::vector<DrawnText> drawn;
};

}  // namespace vscope::testing
