#pragma once

#include <QWidget>

class QFrame;
class QToolButton;

namespace vscope {

// On Wayland, Qt draws the title bars of its windows itself unless the compositor offers to,
// and its built-in decoration always has close, maximise and minimise, whatever the window's
// flags ask for. A window that should have only a close box is therefore made frameless there
// and carries this bar: its title, one close button, and a drag that hands the move to the
// compositor.
class OwnTitleBar : public QWidget {
  Q_OBJECT
 public:
  explicit OwnTitleBar(QWidget* window);

  QToolButton* CloseButton() const { return close_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QToolButton* close_ = nullptr;
  QFrame* outline_ = nullptr;  // around the whole window
};

// True on the platforms where Qt draws the title bars itself: Wayland, unless the compositor
// draws them.
bool TitleBarsDrawnByQt();

// Where Qt draws the title bars, makes `window` frameless and puts an OwnTitleBar above its
// content; elsewhere the window manager honours the window's flags and nothing changes. Call
// once the window's children are placed and before it is first shown.
void KeepOnlyTheCloseButton(QWidget* window);

// The bar `window` carries, if any.
OwnTitleBar* TitleBarOf(const QWidget* window);

}  // namespace vscope
