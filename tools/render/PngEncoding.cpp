#include "render/PngEncoding.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace vscope {
namespace {

constexpr int kDotsPerMeter = 3780;  // 96 per inch

}  // namespace

std::optional<std::string> EncodePng(const Surface& surface) {
  // Surface pixels are 0x00RRGGBB words, which this format reads with the top byte ignored.
  QImage image(reinterpret_cast<const uchar*>(surface.Bits()), surface.Width(), surface.Height(),
               surface.BytesPerLine(), QImage::Format_RGB32);
  // The file states 96 dpi, as it always has, rather than the DPI Qt takes from its screen.
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
    return std::nullopt;
  }
  return bytes.toStdString();
}

}  // namespace vscope
