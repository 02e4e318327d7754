// A long compressed recording as the program's input (VANTOR_SCOPE_AUDIO=file:PATH) on a real X
// server: the window shows as soon as for any other input and answers a desktop's pings from
// then on, through START on a file that changed since it was opened and while it plays; no
// part of the file's length is learnt on the window's thread before it plays.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <fstream>

#include "DesktopRun.h"
#include "WindowPing.h"

namespace vscope::testing {
namespace {

using std::chrono::milliseconds;

constexpr auto kDeadline = std::chrono::seconds(30);
// Far above what a busy machine takes to answer, far below what decoding the file takes.
constexpr milliseconds kAnswer{500};

// The longest a ping waited for its answer over `span`, pinging every 50 ms; a ping not
// answered within a second counts as a second.
milliseconds LongestAnswer(WindowPing& ping, uint32_t window, milliseconds span) {
  QElapsedTimer clock;
  clock.start();
  milliseconds longest{0};
  while (clock.elapsed() < span.count()) {
    longest = std::max(longest, ping.Ping(window, milliseconds(1000)).value_or(milliseconds(1000)));
    QThread::msleep(50);
  }
  return longest;
}

// Milliseconds from the program's start to its main window on the screen, or -1.
qint64 TimeToWindow(ProgramRun& program, const QString& title, QByteArray& window) {
  QElapsedTimer clock;
  clock.start();
  if (!program.Start()) {
    return -1;
  }
  window = FindWindow(title, program.Env(), kDeadline);
  return window.isEmpty() ? -1 : clock.elapsed();
}

TEST(LongRecordingOnXServer, TheWindowShowsAtOnceAndAnswersThroughStartAndPlay) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Three quarters of an hour of noise, which decodes as slowly as music does: far longer to
  // decode than a desktop waits for an answer.
  const QString take = dir.filePath(QStringLiteral("take.flac"));
  QProcess sox;
  sox.start(
      QStringLiteral("sox"),
      {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
       QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-C"),
       QStringLiteral("0"), take, QStringLiteral("synth"), QStringLiteral("45:00"),
       QStringLiteral("whitenoise"), QStringLiteral("vol"), QStringLiteral("0.3")});
  ASSERT_TRUE(sox.waitForFinished(180000) && sox.exitCode() == 0)
      << sox.readAllStandardError().toStdString();

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  PrivateXServer xserver;
  ASSERT_TRUE(xserver.Start(QStringLiteral("1024x768x24"), env));

  // The same program on the test signals, as the measure of "at once" on this machine now.
  QByteArray window;
  ProgramRun testSignals(env);
  const qint64 simulated = TimeToWindow(
      testSignals, QStringLiteral("^Vantor Scope - Simulated Signal Generator$"), window);
  ASSERT_GE(simulated, 0) << "no window on the test signals";
  ProgramRun program(env, QStringLiteral("file:") + take);
  const qint64 recording =
      TimeToWindow(program, QStringLiteral("^Vantor Scope - take.flac$"), window);
  ASSERT_GE(recording, 0) << "no window on the recording";
  EXPECT_LT(recording, simulated + 1000)
      << "the window came " << recording << " ms after the start, on the test signals " << simulated
      << " ms";

  WindowPing ping(env.value(QStringLiteral("DISPLAY")).toStdString());
  ASSERT_TRUE(ping.Connected());
  const auto id = static_cast<uint32_t>(window.toULong());
  EXPECT_LT(LongestAnswer(ping, id, milliseconds(1000)), kAnswer) << "after the first show";

  // Another recorder's writing, say, since the window opened it: START opens it again.
  {
    std::ofstream append(take.toStdString(), std::ios::binary | std::ios::app);
    append << "appended";
  }
  ASSERT_TRUE(ClickStartButton(window, env));
  EXPECT_LT(LongestAnswer(ping, id, milliseconds(3000)), kAnswer) << "during START and play";
  EXPECT_GE(program.WaitForFrames(10, kDeadline).frames, 10u) << "the recording did not play";
  EXPECT_LT(LongestAnswer(ping, id, milliseconds(1000)), kAnswer) << "while it plays";
}

}  // namespace
}  // namespace vscope::testing
