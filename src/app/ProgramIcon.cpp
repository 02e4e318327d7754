/*
 * Turns the built-in PNG bytes into an icon; a failed decode yields one from a null image.
 */
#include "app/ProgramIcon.h"

#include <QImage>
#include <QPixmap>

#include "display/EmbeddedAssets.h"

namespace vscope {

QIcon ProgramIcon() {
  const auto png = ProgramIconPng();
  QImage image;
  image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG");
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace vscope
