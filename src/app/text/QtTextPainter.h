#pragma once

#include <QFont>

#include "display/TextPainter.h"

namespace vscope {

// Text through Qt's font engine, without antialiasing and with vertical hinting whatever the
// screen, so that every build and every screen draws the same pixels: DejaVu Sans at 11 pixels
// for the window font, 13 for the 10-point labels. Needs a QGuiApplication.
class QtTextPainter final : public TextPainter {
 public:
  explicit QtTextPainter(int pixelSize = 11);

  TextExtent Measure(std::string_view text) override;
  void DrawText(Surface& surface, int32_t x, int32_t y, std::string_view text, Rgb colour) override;
  // At another scale: the font at nearest(pixel size x scale) pixels.
  TextExtent MeasureAt(double scale, std::string_view text) override;
  void DrawTextAt(double scale, Surface& surface, int32_t x, int32_t y, std::string_view text,
                  Rgb colour) override;

  const QFont& Font() const { return font_; }

 private:
  const QFont& FontAt(double scale);

  QFont font_;
  QFont scaledFont_;  // for scaledFor_
  double scaledFor_ = 1.0;
};

}  // namespace vscope
