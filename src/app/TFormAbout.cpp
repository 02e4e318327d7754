#include "app/TFormAbout.h"

#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "app/Fonts.h"
#include "app/FormPlacement.h"
#include "app/OwnTitleBar.h"
#include "app/ProgramIcon.h"
#include "display/EmbeddedAssets.h"
#include "display/JpegDecoder.h"

#ifndef VS_WEB_ADDRESS
#define VS_WEB_ADDRESS ""
#endif

namespace vscope {
namespace {

constexpr int kClientWidth = 387;
constexpr int kClientHeight = 225;
constexpr int kBorder = 5;  // empty border inside the frame, around the client area

// The labels are centred where the form centres its shorter texts.
QLabel* MakeLabel(QWidget* client, const QString& text, int left, int top, int width) {
  auto* label = new QLabel(text, client);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  PlaceCentred(label, left, top, width, 13);
  return label;
}

// The frame of a window that has never been shown is not known yet. The window manager frames
// this one like the program's windows already on screen, so their frame stands in for it.
QMargins FrameOfShownWindows() {
  for (const QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && window->type() == Qt::Window) {
      return window->frameMargins();
    }
  }
  return {};
}

}  // namespace

TFormAbout::TFormAbout()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  // Closing the main window ends the program even while this one is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(QStringLiteral("About Vantor Scope"));
  setWindowIcon(ProgramIcon());
  setFont(WindowFont());
  setFixedSize(kClientWidth + 2 * kBorder, kClientHeight + 2 * kBorder);

  // The client area inside the border; its controls use its coordinates and are clipped to it.
  auto* client = new QWidget(this);
  client->setGeometry(kBorder, kBorder, kClientWidth, kClientHeight);

  // The banner is drawn unscaled from its top-left corner; what lies outside is clipped.
  Image1 = new QLabel(client);
  Image1->setGeometry(-14, -2, 403, 63);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (const auto banner = DecodeJpeg(AboutBannerJpeg())) {
    const QImage image(banner->rgb.data(), banner->width, banner->height, banner->width * 3,
                       QImage::Format_RGB888);
    // The decoded pixels go with `banner`; the pixmap keeps a copy of its own.
    Image1->setPixmap(QPixmap::fromImage(image.copy()));
    hasBanner_ = true;
  }

  LabVersion = MakeLabel(client, QStringLiteral("Version " VS_VERSION), 166, 72, 53);
  LabAuthor = MakeLabel(client, QStringLiteral("Copyright \u00A9 2026 the Vantor Scope developers"),
                        98, 98, 179);
  auto* bevel = new QFrame(client);
  bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  bevel->setGeometry(4, 116, 377, 2);
  LabWWW = MakeLabel(client, QStringLiteral(VS_WEB_ADDRESS), 124, 138, 119);
  BtnOK = new QPushButton(QStringLiteral("OK"), client);
  BtnOK->setGeometry(152, 172, 73, 27);
  BtnOK->setDefault(true);
  BtnOK->setFocus();
  connect(BtnOK, &QPushButton::clicked, this, &TFormAbout::BtnOKClick);
  KeepOnlyTheCloseButton(this);
}

void TFormAbout::ShowModeless() {
  if (!shownBefore_) {
    shownBefore_ = true;
    if (const QScreen* screen = this->screen()) {
      QRect frame = geometry().marginsAdded(FrameOfShownWindows());
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  show();
  raise();
  activateWindow();
}

void TFormAbout::BtnOKClick() {
  close();
}

}  // namespace vscope
