#include "app/OwnTitleBar.h"

#include "app/ServerDecorations.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

namespace vscope {
namespace {

constexpr int kPadding = 5;     // around the title and the button, inside the bar
constexpr int kResizeEdge = 4;  // the band along a resizable window's edges that resizes it

// The edges of `window` that a press at `at` grabs; none when the window cannot be resized.
Qt::Edges EdgesAt(const QWidget* window, const QPoint& at) {
  if (window->minimumSize() == window->maximumSize()) {
    return {};
  }
  Qt::Edges edges;
  if (at.x() < kResizeEdge) {
    edges |= Qt::LeftEdge;
  }
  if (at.x() >= window->width() - kResizeEdge) {
    edges |= Qt::RightEdge;
  }
  if (at.y() < kResizeEdge) {
    edges |= Qt::TopEdge;
  }
  if (at.y() >= window->height() - kResizeEdge) {
    edges |= Qt::BottomEdge;
  }
  return edges;
}

// For at least one edge.
Qt::CursorShape CursorFor(Qt::Edges edges) {
  const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
  const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
  if (horizontal && vertical) {
    const bool falling =
        edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
    return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
  }
  return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// The pointer's shape over `window` at `at`: the resize arrows along its edges.
void ShapePointer(QWidget* window, const QPoint& at) {
  const Qt::Edges edges = EdgesAt(window, at);
  if (!edges) {
    window->unsetCursor();
    return;
  }
  window->setCursor(CursorFor(edges));
}

// Hands a press at `at` on a resizable window's edge to the compositor's resize.
bool ResizeFrom(QWidget* window, const QPoint& at) {
  const Qt::Edges edges = EdgesAt(window, at);
  return edges && window->windowHandle() && window->windowHandle()->startSystemResize(edges);
}

}  // namespace

OwnTitleBar::OwnTitleBar(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("OwnTitleBar"));
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);

  close_ = new QToolButton(this);
  close_->setAutoRaise(true);
  close_->setFocusPolicy(Qt::NoFocus);
  close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
  close_->setAccessibleName(QStringLiteral("Close"));
  connect(close_, &QToolButton::clicked, window, &QWidget::close);

  // A frameless window has no edge of its own against what lies behind it.
  outline_ = new QFrame(window);
  outline_->setFrameStyle(QFrame::Box | QFrame::Plain);
  outline_->setForegroundRole(QPalette::Mid);
  outline_->setAttribute(Qt::WA_TransparentForMouseEvents);
  outline_->lower();

  window->installEventFilter(this);
  // The resize arrows along the edges follow the pointer without a button held.
  window->setMouseTracking(true);
  setMouseTracking(true);
}

QSize OwnTitleBar::sizeHint() const {
  const int button = close_->sizeHint().height();
  const int height = std::max(fontMetrics().height(), button) + 2 * kPadding;
  return {parentWidget()->width(), height};
}

void OwnTitleBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  // The window's outline goes on round the bar, and a line parts the bar from the content.
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setPen(palette().color(QPalette::ButtonText));
  const QRect text(kPadding * 2, 0, close_->x() - kPadding * 3, height() - 1);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, text.width()));
}

void OwnTitleBar::mousePressEvent(QMouseEvent* event) {
  // The bar covers the window's top edge, which still resizes.
  if (event->button() == Qt::LeftButton &&
      !ResizeFrom(window(), mapTo(window(), event->position().toPoint())) &&
      window()->windowHandle()) {
    window()->windowHandle()->startSystemMove();
  }
}

void OwnTitleBar::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() == Qt::NoButton) {
    ShapePointer(window(), mapTo(window(), event->position().toPoint()));
  }
}

bool OwnTitleBar::eventFilter(QObject* watched, QEvent* event) {
  QWidget* const owner = window();
  if (watched != owner) {
    return false;
  }
  switch (event->type()) {
    case QEvent::Resize: {
      const int height = sizeHint().height();
      setGeometry(0, 0, owner->width(), height);
      const QSize button = close_->sizeHint();
      close_->setGeometry(owner->width() - kPadding - button.width(),
                          (height - 1 - button.height()) / 2, button.width(), button.height());
      outline_->setGeometry(owner->rect());
      break;
    }
    case QEvent::WindowTitleChange:
      update();
      break;
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->buttons() == Qt::NoButton) {
        ShapePointer(owner, mouse->position().toPoint());
      }
      break;
    }
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && ResizeFrom(owner, mouse->position().toPoint())) {
        return true;
      }
      break;
    }
    default:
      break;
  }
  return false;
}

bool TitleBarsDrawnByQt() {
  return QGuiApplication::platformName().startsWith(QStringLiteral("wayland")) &&
         !CompositorDrawsTitleBars();
}

void KeepOnlyTheCloseButton(QWidget* window) {
  if (!TitleBarsDrawnByQt() || TitleBarOf(window)) {
    return;
  }
  const QList<QWidget*> content = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // Qt drops the frameless hint from flags that also ask for a customised title bar. Those
  // hints have nothing left to say once the window draws its own bar.
  window->setWindowFlags(window->windowType() | Qt::FramelessWindowHint);
  auto* bar = new OwnTitleBar(window);
  const int height = bar->sizeHint().height();
  if (window->layout()) {
    QMargins margins = window->contentsMargins();
    margins.setTop(margins.top() + height);
    window->setContentsMargins(margins);
  } else {
    // Placed by position: everything moves down by the bar, and the window grows by it.
    for (QWidget* child : content) {
      child->move(child->x(), child->y() + height);
    }
    const bool fixed = window->minimumHeight() == window->maximumHeight();
    if (fixed) {
      window->setFixedHeight(window->height() + height);
    } else {
      if (window->minimumHeight() > 0) {
        window->setMinimumHeight(window->minimumHeight() + height);
      }
      window->resize(window->width(), window->height() + height);
    }
  }
  bar->setGeometry(0, 0, window->width(), height);
  bar->raise();
}

OwnTitleBar* TitleBarOf(const QWidget* window) {
  return window->findChild<OwnTitleBar*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace vscope
