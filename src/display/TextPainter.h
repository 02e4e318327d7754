#pragma once

#include <cstdint>
#include <string_view>

#include "display/Colors.h"

namespace vscope {

class Surface;

struct TextExtent {
  int32_t width = 0;
  int32_t height = 0;
};

// Draws text onto a surface in one fixed font. The core only places text; glyphs come from
// whatever font engine the front end plugs in (the program and the renderer use the same one,
// so both draw the same pixels).
class TextPainter {
 public:
  TextPainter() = default;
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;
  virtual ~TextPainter() = default;

  // The size of the cell the text occupies, from its top-left corner.
  virtual TextExtent Measure(std::string_view text) = 0;
  // Draws the glyphs only, with the top of the text's cell on row y and its left on column x.
  // Must not write outside the surface.
  virtual void DrawText(Surface& surface, int32_t x, int32_t y, std::string_view text,
                        Rgb colour) = 0;
  // The same at `scale` device pixels per logical pixel, in device pixels: a font whose pixel
  // size is scaled, so that text is as sharp as the screen allows. Without one, the 100 % font.
  virtual TextExtent MeasureAt(double scale, std::string_view text) {
    (void)scale;
    return Measure(text);
  }
  virtual void DrawTextAt(double scale, Surface& surface, int32_t x, int32_t y,
                          std::string_view text, Rgb colour) {
    (void)scale;
    DrawText(surface, x, y, text, colour);
  }
};

}  // namespace vscope
