/*
 * Draws a push button in the style's own three steps (bevel, then label, then focus frame) so that
 * only the label takes the caption colour. The face keeps the widget's palette. SetCaptionColour
 * stores the colour and schedules a repaint.
 */
#include "app/CaptionButton.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace vscope {

// Starts from the palette's button text colour, so the button looks ordinary until a colour is
// set.
CaptionButton::CaptionButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), colour_(palette().color(QPalette::ButtonText)) {}

void CaptionButton::SetCaptionColour(const QColor& colour) {
  // Setting an equal colour does nothing, so repeated calls cause no repaint.
  if (colour != colour_) {
    colour_ = colour;
    update();
  }
}

void CaptionButton::paintEvent(QPaintEvent* /*event*/) {
  // The steps of the style's own push button, with the caption colour given to the label only.
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  painter.drawControl(QStyle::CE_PushButtonBevel, option);

  // A copy, so the bevel's option and palette are left untouched.
  QStyleOptionButton label = option;
  label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  label.palette.setColor(QPalette::ButtonText, colour_);
  painter.drawControl(QStyle::CE_PushButtonLabel, label);

  if (option.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    // Copies the base option's state, palette and rect; the rect is then replaced by the focus
    // rectangle.
    focus.QStyleOption::operator=(option);
    focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

}  // namespace vscope
