// The program's main window on a real X server (Xvfb, no window manager), resized from outside
// as a script or a careless window manager would, while the simulated device is captured.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <vector>

#include "DesktopRun.h"

namespace vscope::testing {
namespace {

constexpr auto kDeadline = std::chrono::seconds(30);

class WindowOnXServer : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = QProcessEnvironment::systemEnvironment();
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env_.remove(QStringLiteral("WAYLAND_DISPLAY"));
  }

  void StartXvfb(const QString& screen) { ASSERT_TRUE(xserver_.Start(screen, env_)); }

  void TearDown() override { program_.reset(); }

  // Starts the program and clicks START; the main window's id.
  QByteArray StartCapture() {
    program_ = std::make_unique<ProgramRun>(env_);
    EXPECT_TRUE(program_->Start());
    const QByteArray window =
        FindWindow(QStringLiteral("^Vantor Scope - Simulated Signal Generator$"), env_, kDeadline);
    if (window.isEmpty() || !ClickStartButton(window, env_, scale_)) {
      ADD_FAILURE() << "no main window";
      return {};
    }
    return window;
  }

  QProcessEnvironment env_;
  int scale_ = 1;  // QT_SCALE_FACTOR of the program
  PrivateXServer xserver_;
  std::unique_ptr<ProgramRun> program_;
};

// The client area stops at 8192 x 8192 device pixels at every scale, and so must the window
// and its backing store: a request for the X server's largest size costs no more than that cap
// does, the frames go on, and the window still closes at once.
class WindowOnXServerAtScale : public WindowOnXServer, public ::testing::WithParamInterface<int> {};

TEST_P(WindowOnXServerAtScale, TheLargestSizeRequestStaysWithinTheCapAndFramesGoOn) {
  scale_ = GetParam();
  env_.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale_));
  // Room for the smallest window at 400 %, so that START lies on the screen.
  ASSERT_NO_FATAL_FAILURE(StartXvfb(QStringLiteral("4096x3072x24")));
  const QByteArray window = StartCapture();
  ASSERT_FALSE(window.isEmpty());
  const Counters started = program_->WaitForFrames(5, kDeadline);
  ASSERT_GE(started.frames, 5u) << "the capture drew no frames";

  ASSERT_TRUE(RunTool(QStringLiteral("xdotool"),
                      {QStringLiteral("windowsize"), QString::fromLatin1(window),
                       QStringLiteral("32767"), QStringLiteral("32767")},
                      env_));
  const Counters after = program_->WaitForFrames(started.frames + 20, kDeadline);
  EXPECT_GE(after.frames, started.frames + 20) << "frames stopped after the resize";
  const auto g = WindowGeometry(window, env_);
  ASSERT_TRUE(g);
  EXPECT_LE(g->width, 8192);
  EXPECT_GT(g->width, 8192 - scale_) << "the cap is the largest whole size at this scale";
  // The menu bar's rows come on top of the client area's.
  EXPECT_LE(g->height, 8192 + 40 * scale_);
  // The cap's own cost: the client surface and a backing store of 8192 x 8192 at 4 bytes a
  // pixel are 256 MiB each, and the memory shared with the X server comes on top. Far below
  // the 4 GiB a backing store of 32767 square takes, at its peak as well.
  constexpr long kLimitKb = 1024L * 1024;
  const long peakKb = StatusKb(program_->Pid(), "VmHWM");
  EXPECT_GT(peakKb, 0);
  EXPECT_LT(peakKb, kLimitKb) << "peak resident " << peakKb / 1024 << " MiB";
  EXPECT_LT(StatusKb(program_->Pid(), "VmRSS"), kLimitKb);

  // File > Exit still ends the run and the program, without a wait for a huge repaint (the
  // bound is generous for a busy machine; a window past the cap took tens of seconds).
  ASSERT_TRUE(
      RunTool(QStringLiteral("xdotool"),
              {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window),
               QStringLiteral("key"), QStringLiteral("alt+f"), QStringLiteral("Return")},
              env_));
  EXPECT_TRUE(program_->Process().waitForFinished(10000)) << "the program did not end";
  EXPECT_EQ(program_->Process().exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowOnXServerAtScale, ::testing::Values(1, 2, 4),
                         [](const auto& param) { return "Scale" + std::to_string(param.param); });

// Black pixels of the window's picture in the part it grew into beyond `before`.
int BlackBeyond(const QImage& window, QSize before) {
  int black = 0;
  for (int y = 0; y < window.height(); ++y) {
    for (int x = 0; x < window.width(); ++x) {
      black +=
          (x >= before.width() || y >= before.height()) && (window.pixel(x, y) & 0xFFFFFFu) == 0
              ? 1
              : 0;
    }
  }
  return black;
}

// The window changes size while frames come: the part it grows into is never shown black,
// in any picture of it taken from then on as fast as the X server gives them (the X server
// shows the grown window before the program can draw it).
TEST_F(WindowOnXServer, AWindowGrowingDuringACaptureNeverShowsBlack) {
  ASSERT_NO_FATAL_FAILURE(StartXvfb(QStringLiteral("1600x1200x24")));
  const QByteArray window = StartCapture();
  ASSERT_FALSE(window.isEmpty());
  ASSERT_GE(program_->WaitForFrames(5, kDeadline).frames, 5u);
  // This process looks at the program's window through the same X server.
  qputenv("DISPLAY", env_.value(QStringLiteral("DISPLAY")).toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "xcb");
  int argc = 1;
  char name[] = "grabber";
  char* argv[] = {name, nullptr};
  QGuiApplication grabber(argc, argv);
  const WId id = window.toULongLong();
  const auto g = WindowGeometry(window, env_);
  ASSERT_TRUE(g);
  QSize before(g->width, g->height);
  const QSize sizes[] = {{850, 640}, {700, 540}, {990, 700}, {1200, 900}};
  for (const QSize& size : sizes) {
    ASSERT_TRUE(RunTool(QStringLiteral("xdotool"),
                        {QStringLiteral("windowsize"), QString::fromLatin1(window),
                         QString::number(size.width()), QString::number(size.height())},
                        env_));
    std::vector<int> black;
    const auto end = Clock::now() + std::chrono::milliseconds(400);
    while (Clock::now() < end) {
      black.push_back(BlackBeyond(grabber.primaryScreen()->grabWindow(id).toImage(), before));
    }
    ASSERT_FALSE(black.empty());
    // The drawn picture has black text there too, which the last picture shows.
    const int settled = black.back();
    const int most = *std::max_element(black.begin(), black.end());
    EXPECT_LE(most, settled + 50) << "after the change to " << size.width() << " x "
                                  << size.height() << ", " << black.size() << " pictures";
    before = size;
  }
}

}  // namespace
}  // namespace vscope::testing
