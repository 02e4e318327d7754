#include "app/TFormAbout.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "app/Fonts.h"
#include "display/EmbeddedAssets.h"
#include "display/JpegDecoder.h"

#ifndef VS_WEB_ADDRESS
#define VS_WEB_ADDRESS ""
#endif

namespace vscope {
namespace {

constexpr int kBorder = 5;  // empty border inside the frame, around the controls

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top, int width) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(left + kBorder, top + kBorder, width, 13);
  return label;
}

}  // namespace

QIcon ProgramIcon() {
  const auto png = ProgramIconPng();
  QImage image;
  image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG");
  return QIcon(QPixmap::fromImage(image));
}

TFormAbout::TFormAbout()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(QStringLiteral("About Vantor Scope"));
  setWindowIcon(ProgramIcon());
  setFont(WindowFont());
  setFixedSize(387 + 2 * kBorder, 225 + 2 * kBorder);

  // The banner is drawn unscaled from its top-left corner; what lies outside is clipped.
  auto* clip = new QWidget(this);
  clip->setGeometry(kBorder, kBorder, 387, 225);
  Image1 = new QLabel(clip);
  Image1->setGeometry(-14, -2, 403, 63);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (const auto banner = DecodeJpeg(AboutBannerJpeg())) {
    const QImage image(banner->rgb.data(), banner->width, banner->height, banner->width * 3,
                       QImage::Format_RGB888);
    Image1->setPixmap(QPixmap::fromImage(image.copy()));
    hasBanner_ = true;
  }

  LabVersion = MakeLabel(this, QStringLiteral("Version 2.0"), 166, 72, 80);
  LabAuthor = MakeLabel(this, QStringLiteral("Copyright \u00A9 2026 the Vantor Scope developers"),
                        70, 98, 250);
  LabAuthor->setAlignment(Qt::AlignHCenter);
  auto* bevel = new QFrame(this);
  bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  bevel->setGeometry(4 + kBorder, 116 + kBorder, 377, 2);
  LabWWW = MakeLabel(this, QStringLiteral(VS_WEB_ADDRESS), 60, 138, 250);
  LabWWW->setAlignment(Qt::AlignHCenter);
  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setGeometry(152 + kBorder, 172 + kBorder, 73, 27);
  BtnOK->setDefault(true);
  connect(BtnOK, &QPushButton::clicked, this, &TFormAbout::BtnOKClick);
}

void TFormAbout::ShowModeless() {
  if (!shownBefore_) {
    shownBefore_ = true;
    if (const QScreen* screen = this->screen()) {
      QRect frame = frameGeometry();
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
