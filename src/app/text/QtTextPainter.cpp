#include "app/text/QtTextPainter.h"

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>

#include "display/Surface.h"
#include "state/Rounding.h"

namespace vscope {
namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

TextExtent MeasureWith(const QFont& font, std::string_view text) {
  const QFontMetrics metrics(font);
  return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

void DrawWith(const QFont& font, Surface& surface, int32_t x, int32_t y, std::string_view text,
              Rgb colour) {
  if (surface.Width() == 0 || surface.Height() == 0) {
    return;
  }
  // The image borrows the surface's pixels; QPainter clips to it.
  QImage image(reinterpret_cast<uchar*>(surface.Bits()), surface.Width(), surface.Height(),
               surface.BytesPerLine(), QImage::Format_RGB32);
  const QFontMetrics metrics(font);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(colour));
    painter.drawText(x, y + metrics.ascent(), ToQString(text));
  }
  // Qt writes an opaque alpha byte; surface pixels keep the top byte 0. The glyphs stay within
  // the rows of the text's cell.
  const int32_t top = std::max(y, 0);
  const int32_t bottom = std::min(y + metrics.height(), surface.Height());
  for (int32_t row = top; row < bottom; ++row) {
    uint32_t* pixel =
        surface.Bits() + static_cast<size_t>(row) * static_cast<size_t>(surface.BytesPerLine() / 4);
    for (int32_t column = 0; column < surface.Width(); ++column) {
      pixel[column] &= 0x00FFFFFFu;
    }
  }
}

}  // namespace

QtTextPainter::QtTextPainter(int pixelSize) {
  font_.setFamily(QStringLiteral("DejaVu Sans"));
  font_.setPixelSize(pixelSize);
  font_.setStyleStrategy(QFont::NoAntialias);
  // Left to its default, the hinting follows the screen: Qt drops it whenever it scales for a
  // screen (QT_SCALE_FACTOR, or an X server's Xft.dpi of 144 or 192), and takes the desktop's
  // choice otherwise. The window on such a screen would then draw other glyph edges than the
  // renderer at that --scale, which has no screen, and than the window on a Wayland output of
  // the same scale. Vertical hinting is the slight hinting a desktop's usual font settings ask
  // for, which every render so far has drawn.
  font_.setHintingPreference(QFont::PreferVerticalHinting);
}

TextExtent QtTextPainter::Measure(std::string_view text) {
  return MeasureWith(font_, text);
}

void QtTextPainter::DrawText(Surface& surface, int32_t x, int32_t y, std::string_view text,
                             Rgb colour) {
  DrawWith(font_, surface, x, y, text, colour);
}

const QFont& QtTextPainter::FontAt(double scale) {
  if (scale == 1.0) {
    return font_;
  }
  if (scale != scaledFor_) {
    scaledFont_ = font_;
    scaledFont_.setPixelSize(std::max(1, nearest(font_.pixelSize() * scale)));
    scaledFor_ = scale;
  }
  return scaledFont_;
}

TextExtent QtTextPainter::MeasureAt(double scale, std::string_view text) {
  return MeasureWith(FontAt(scale), text);
}

void QtTextPainter::DrawTextAt(double scale, Surface& surface, int32_t x, int32_t y,
                               std::string_view text, Rgb colour) {
  DrawWith(FontAt(scale), surface, x, y, text, colour);
}

}  // namespace vscope
