/*
 * Both window fonts come from one helper that sets DejaVu Sans by pixel size rather than by point
 * size.
 */
#include "app/Fonts.h"

namespace vscope {
namespace {

QFont DejaVuSans(int pixelSize) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace

QFont WindowFont() {
  return DejaVuSans(11);
}
QFont LargeLabelFont() {
  return DejaVuSans(13);
}

}  // namespace vscope
