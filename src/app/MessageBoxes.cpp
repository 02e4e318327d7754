/*
 * Shows each message in a modal QMessageBox built for the call, all through one shared instance.
 */
#include "app/MessageBoxes.h"

#include <QMessageBox>

#include "app/OwnTitleBar.h"

namespace vscope {
namespace {

class Desktop final : public MessageBoxes {
 public:
  void Show(QWidget* parent, const QString& caption, const QString& text, Kind kind) override {
    // Error boxes carry the critical icon; information boxes carry none.
    QMessageBox box(kind == Kind::Error ? QMessageBox::Critical : QMessageBox::NoIcon, caption,
                    text, QMessageBox::Ok, parent);
    KeepOnlyTheCloseButton(&box);
    box.exec();
  }
};

}  // namespace

MessageBoxes& DesktopMessageBoxes() {
  // Constructed once, at the first call.
  static Desktop desktop;
  return desktop;
}

}  // namespace vscope
