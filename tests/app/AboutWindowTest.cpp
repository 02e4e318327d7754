// The About window: one modeless window, centred at its first showing only, fixed in size
// with only a close box, the banner drawn unscaled and clipped, and the program's icon.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "AppFixture.h"
#include "app/ProgramIcon.h"
#include "capture/backends/sim/SimBackend.h"
#include "display/EmbeddedAssets.h"
#include "display/JpegDecoder.h"

namespace vscope::testing {
namespace {

class AboutWindow : public AppFixture {
 protected:
  void SetUp() override {
    Create(CreateSimBackend());
    main->show();
  }
  int VisibleAboutWindows() const {
    int count = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
      count += widget->isVisible() && widget->windowTitle() == QStringLiteral("About Vantor Scope");
    }
    return count;
  }
};

TEST_F(AboutWindow, OneWindowCentredOnlyAtItsFirstShowing) {
  main->menuAbout->trigger();
  main->menuAbout->trigger();
  EXPECT_EQ(VisibleAboutWindows(), 1);
  EXPECT_TRUE(about->isVisible());
  const QPoint centre = about->screen()->availableGeometry().center();
  EXPECT_EQ(about->frameGeometry().center(), centre);

  about->move(30, 40);
  about->BtnOK->click();
  EXPECT_FALSE(about->isVisible());
  EXPECT_EQ(VisibleAboutWindows(), 0);
  EXPECT_TRUE(main->isVisible());  // hiding it ends nothing
  main->menuAbout->trigger();
  EXPECT_EQ(VisibleAboutWindows(), 1);
  EXPECT_EQ(about->pos(), QPoint(30, 40));
}

TEST_F(AboutWindow, FixedSizeWithOnlyACloseBoxAndTheProgramsIcon) {
  EXPECT_EQ(about->windowTitle(), QStringLiteral("About Vantor Scope"));
  EXPECT_EQ(about->minimumSize(), about->maximumSize());
  // The client area of 387 x 225 inside an empty border of 5 pixels.
  EXPECT_EQ(about->size(), QSize(397, 235));
  const Qt::WindowFlags flags = about->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

  const QImage icon = ProgramIcon().pixmap(32, 32).toImage();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(about->windowIcon().pixmap(32, 32).toImage(), icon);
  EXPECT_EQ(main->windowIcon().pixmap(32, 32).toImage(), icon);

  // The project's version, as --version, the metainfo and the man pages give it.
  EXPECT_EQ(about->LabVersion->text(), QStringLiteral("Version " VS_PROJECT_VERSION));
  EXPECT_TRUE(about->LabWWW->text().startsWith(QStringLiteral("https://")));
  for (const QLabel* label : {about->LabVersion, about->LabAuthor, about->LabWWW}) {
    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    EXPECT_TRUE(QRect(0, 0, 387, 225).contains(label->geometry())) << label->text().toStdString();
  }
}

TEST_F(AboutWindow, BannerIsDrawnUnscaledFromMinus14Minus2AndClipped) {
  ASSERT_TRUE(about->HasBanner());
  EXPECT_EQ(about->Image1->pixmap().size(), QSize(400, 60));
  const auto banner = DecodeJpeg(AboutBannerJpeg());
  ASSERT_TRUE(banner.has_value());
  const auto bannerPixel = [&](int x, int y) {
    const size_t i =
        (static_cast<size_t>(y) * static_cast<size_t>(banner->width) + static_cast<size_t>(x)) * 3;
    return qRgb(banner->rgb[i], banner->rgb[i + 1], banner->rgb[i + 2]);
  };

  about->ShowModeless();
  const QImage shot = about->grab().toImage().convertToFormat(QImage::Format_RGB32);
  constexpr int kBorder = 5;
  // Client pixel (x, y) shows banner pixel (x + 14, y + 2), up to the banner's right and
  // bottom edges; the border around the client area shows none of it.
  for (const QPoint client : {QPoint(0, 0), QPoint(100, 20), QPoint(385, 57), QPoint(200, 0)}) {
    EXPECT_EQ(shot.pixel(client + QPoint(kBorder, kBorder)),
              bannerPixel(client.x() + 14, client.y() + 2))
        << client.x() << "," << client.y();
  }
  const QRgb face = about->palette().color(QPalette::Window).rgb();
  for (const QPoint outside : {QPoint(2, 20), QPoint(kBorder + 200, 2), QPoint(kBorder + 386, 20),
                               QPoint(kBorder + 200, kBorder + 58)}) {
    EXPECT_EQ(shot.pixel(outside), face) << outside.x() << "," << outside.y();
  }
}

}  // namespace
}  // namespace vscope::testing
