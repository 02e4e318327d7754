#include "render/PngEncoding.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace vscope {

std::optional<std::string> EncodePng(const Surface& surface) {
  // Surface pixels are 0x00RRGGBB words, which this format reads with the top byte ignored.
  const QImage image(reinterpret_cast<const uchar*>(surface.Bits()), surface.Width(),
                     surface.Height(), surface.BytesPerLine(), QImage::Format_RGB32);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
    return std::nullopt;
  }
  return bytes.toStdString();
}

}  // namespace vscope
