// Ctrl+C in the main window on a real X server: the clipboard, read back as a desktop's other
// programs read it (xclip asking for image/png), holds the client area as the screen shows it,
// at the screen's device pixels.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include "DesktopRun.h"

namespace vscope::testing {
namespace {

constexpr auto kDeadline = std::chrono::seconds(30);

class CopyOnXServer : public ::testing::TestWithParam<int> {};

TEST_P(CopyOnXServer, ClipboardHoldsTheClientAreaAsShown) {
  const int scale = GetParam();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
  PrivateXServer xserver;
  ASSERT_TRUE(xserver.Start(QStringLiteral("1600x1200x24"), env));
  ProgramRun program(env);
  ASSERT_TRUE(program.Start());
  const QByteArray window =
      FindWindow(QStringLiteral("^Vantor Scope - Simulated Signal Generator$"), env, kDeadline);
  ASSERT_FALSE(window.isEmpty());
  // A few frames, then STOP, so that the flashing caption holds still for the comparison.
  ASSERT_TRUE(ClickStartButton(window, env, scale));
  ASSERT_GE(program.WaitForFrames(5, kDeadline).frames, 5u);
  ASSERT_TRUE(ClickStartButton(window, env, scale));
  QThread::msleep(500);

  ASSERT_TRUE(RunTool(
      QStringLiteral("xdotool"),
      {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window)}, env));
  ASSERT_TRUE(RunTool(QStringLiteral("xdotool"),
                      {QStringLiteral("key"), QStringLiteral("--window"),
                       QString::fromLatin1(window), QStringLiteral("ctrl+c")},
                      env));
  std::optional<QByteArray> png;
  for (int attempt = 0; attempt < 50 && (!png || png->isEmpty()); ++attempt) {
    QThread::msleep(100);
    png = RunTool(QStringLiteral("xclip"),
                  {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                   QStringLiteral("image/png"), QStringLiteral("-o")},
                  env);
  }
  ASSERT_TRUE(png && !png->isEmpty()) << "nothing on the clipboard as image/png";
  const QImage copied = QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(copied.size(), QSize(694 * scale, 508 * scale));

  // What the screen shows of the window: the client area is its lower part, under the menu.
  qputenv("DISPLAY", env.value(QStringLiteral("DISPLAY")).toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "xcb");
  int argc = 1;
  char name[] = "grabber";
  char* argv[] = {name, nullptr};
  QGuiApplication grabber(argc, argv);
  const QImage shown = grabber.primaryScreen()
                           ->grabWindow(window.toULongLong())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  ASSERT_GE(shown.height(), copied.height());
  const QImage client =
      shown.copy(0, shown.height() - copied.height(), copied.width(), copied.height());
  int differing = 0;
  for (int y = 0; y < copied.height(); ++y) {
    for (int x = 0; x < copied.width(); ++x) {
      differing += copied.pixel(x, y) != client.pixel(x, y) ? 1 : 0;
    }
  }
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, CopyOnXServer, ::testing::Values(1, 2),
                         [](const auto& param) { return "Scale" + std::to_string(param.param); });

}  // namespace
}  // namespace vscope::testing
