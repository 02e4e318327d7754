#pragma once

#include <QColor>
#include <QPushButton>

namespace vscope {

// A push button whose caption colour may change as often as it likes. A new widget palette is
// a new palette identity, and the style caches each button face it draws per palette identity:
// a caption flashing twice a second through the palette would fill the style's pixmap cache
// with stale faces for as long as a capture runs. Here the face keeps the button's own palette
// and only the caption is drawn in the colour.
class CaptionButton : public QPushButton {
  Q_OBJECT
 public:
  CaptionButton(const QString& text, QWidget* parent);

  // Repaints only when the colour changes.
  void SetCaptionColour(const QColor& colour);
  QColor CaptionColour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
};

}  // namespace vscope
