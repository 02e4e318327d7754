// --frames: one numbered picture (and state) per frame, each the same as a render of that
// frame alone, and a progress line only where a person watches a terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ToolRun.h"
#include "support/TestSoundFile.h"
#include "support/TestWav.h"

// The process environment, handed to posix_spawn so the renderer inherits it.
extern char** environ;

namespace vscope::testing {
namespace {

namespace fs = std::filesystem;

// An unreadable file gives an empty array.
QByteArray Contents(const fs::path& path) {
  QFile file(Arg(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RenderFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three seconds of a 48 kHz FLAC: thirty 100 ms buffers once at 44100 Hz.
    ASSERT_TRUE(WriteToneFile(dir.path() / "take.flac",
                              ToneFile{.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                       .rate = 48000,
                                       .frequency = {1000, 3000},
                                       .amplitude = {0.5, 0.3},
                                       .seconds = 3}));
  }
  QString Path(const std::string& name) const { return Arg(dir.path() / name); }
  TempDir dir;
};

TEST_F(RenderFrames, AllWritesOneNumberedPictureAndStatePerBuffer) {
  fs::create_directory(dir.path() / "frames");
  const ToolRun run =
      RunRenderTool({"--frames", "all", Path("take.flac"), Path("frames/f-%05d.png"), "--json",
                     Path("frames/s%03d.json")});
  ASSERT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();
  // RunRenderTool's standard error is not a terminal, so nothing may be printed there.
  EXPECT_EQ(run.err, QString()) << "no progress line when standard error is no terminal";
  size_t files = 0;
  // Counts every entry, whatever its kind. Sixty means 30 pictures and 30 state files.
  for (const auto& entry : fs::directory_iterator(dir.path() / "frames")) {
    static_cast<void>(entry);
    ++files;
  }
  EXPECT_EQ(files, 60u) << "thirty pictures, thirty states and nothing else";
  for (int k = 0; k < 30; ++k) {
    // Pads to five digits to match %05d, for example 7 becomes "00007". The state names below use
    // three digits, for %03d.
    const QString number = QString::number(k).rightJustified(5, '0');
    EXPECT_EQ(QImage(Path("frames/f-" + number.toStdString() + ".png")).size(), QSize(694, 508))
        << "frame " << k;
    const QJsonObject state =
        ReadJson(dir.path() / "frames" /
                 ("s" + QString::number(k).rightJustified(3, '0').toStdString() + ".json"));
    // ReadyBuffer cycles through ten values, so frame 23 must report 3.
    EXPECT_EQ(state["ReadyBuffer"].toInt(), k % 10) << "frame " << k;
    EXPECT_EQ(state["SampleRate"].toInt(), 44100);
  }
}

// Frame k of a range holds the pixels and the very state a render of frame k alone writes (its
// picture compressed for speed, so the PNG's bytes differ).
TEST_F(RenderFrames, EachFrameMatchesARenderOfThatFrameAlone) {
  const QStringList options = {"--time-base", "3", "--dc-removal", "--sync", "1,2"};
  ToolRun run =
      RunRenderTool(QStringList(options) << "--frames"
                                         << "11:13" << Path("take.flac") << Path("r%d.png")
                                         << "--json" << Path("r%d.json"));
  ASSERT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();
  // The range 11:13 includes both ends, so frames 10 and 14 must not be written.
  EXPECT_FALSE(fs::exists(dir.path() / "r10.png"));
  EXPECT_FALSE(fs::exists(dir.path() / "r14.png"));
  run = RunRenderTool(QStringList(options) << "--frame"
                                           << "12" << Path("take.flac") << Path("one.png")
                                           << "--json" << Path("one.json"));
  ASSERT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();
  const QImage every(Path("r12.png"));
  const QImage one(Path("one.png"));
  ASSERT_FALSE(one.isNull());
  // Compares pixels after converting both to RGB32, because the PNG bytes differ.
  EXPECT_EQ(every.convertToFormat(QImage::Format_RGB32), one.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(Contents(dir.path() / "r12.json"), Contents(dir.path() / "one.json"));
  // r11's state must differ from frame 12's, which shows the equal states above do pick out the
  // frame.
  EXPECT_NE(Contents(dir.path() / "r11.json"), Contents(dir.path() / "one.json"));
}

// Standard error on a terminal: the renderer keeps one progress line up to date there.
TEST_F(RenderFrames, ShowsProgressOnATerminal) {
  // Opens a pseudo-terminal. O_NOCTTY keeps it from becoming this test's controlling terminal, and
  // grantpt and unlockpt must succeed before its other end can be opened.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the child's descriptor 2 is opened on the terminal. Its other descriptors are inherited
  // from the test.
  posix_spawn_file_actions_addopen(&actions, 2, terminal.c_str(), O_RDWR | O_NOCTTY, 0);
  const std::string tool = VS_RENDER_TOOL;
  const std::string input = (dir.path() / "take.flac").string();
  const std::string output = (dir.path() / "p%d.png").string();
  std::vector<std::string> args = {tool, "--frames", "25:29", input, output};
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawn does no PATH search, so VS_RENDER_TOOL must be a path to the program.
  ASSERT_EQ(posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Read what the terminal shows until the renderer has ended, for at most a minute.
  std::string shown;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // Non-blocking, so read returns at once when nothing is waiting and the loop can poll for the
  // child's end.
  fcntl(master, F_SETFL, O_NONBLOCK);
  bool ended = false;
  while (std::chrono::steady_clock::now() < deadline) {
    char buffer[256];
    const ssize_t got = read(master, buffer, sizeof buffer);
    // Keeps draining while there is output. The loop breaks only when the child has been reaped
    // and a later read returns nothing, so everything written before the exit is collected.
    if (got > 0) {
      shown.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (ended) {
      break;
    }
    ended = waitpid(child, &status, WNOHANG) == child;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  close(master);
  ASSERT_TRUE(ended) << "the renderer did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
  // The leading carriage return shows the progress line is rewritten in place. It must reach the
  // last frame at 100%.
  EXPECT_NE(shown.find("\rvantor-scope-render: frame 29, last 29, 100% done"), std::string::npos)
      << shown;
  EXPECT_TRUE(fs::exists(dir.path() / "p29.png"));
}

}  // namespace
}  // namespace vscope::testing
