// Paths and surroundings that broke the renderer once: a named pipe as input, outputs that are
// the input or each other under another name, names near the longest a folder allows, an
// output's permissions, and an environment naming a display platform that cannot open.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ToolRun.h"
#include "support/TestWav.h"

namespace vscope::testing {
namespace {

namespace fs = std::filesystem;

// Returns a name of exactly the given byte count ending in ".png"; with 255 it is 251 letters and
// the extension.
std::string LongName(size_t bytes) {
  return std::string(bytes - 4, 'p') + ".png";
}

struct HostileCase {
  const char* label;
  // Runs in the test's folder after the tone is written and before the input and listing are
  // recorded, so anything it makes counts as already there.
  std::function<void(const fs::path& dir)> prepare;
  QStringList args;  // "DIR/" is replaced by the test's folder
  // Refused with this in the message; empty: the render succeeds with nothing on stderr.
  const char* message;
  // Edits a copy of the test's own environment before the renderer starts; null leaves it as it
  // is.
  std::function<void(QProcessEnvironment& env)> environment;
  // Runs only when message is empty and the render exited with 0.
  std::function<void(const fs::path& dir)> check;  // after a render that succeeded
};
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.label;
}

// Sorted so two listings compare equal whatever order the folder returns them in.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class HostilePath : public ::testing::TestWithParam<HostileCase> {
 protected:
  TempDir dir;
};

TEST_P(HostilePath, IsRefusedInOneLineOrHandled) {
  const HostileCase& c = GetParam();
  // One second of stereo sound at 44100 frames per second, rewritten before every case.
  WriteStereoWav(dir.path() / "tone.wav", 44100, ToneFrames(44100, {40, 10000}, {20, 5000}));
  if (c.prepare) {
    c.prepare(dir.path());
  }
  // The input's bytes and the folder's names are taken before the run, so the checks after it can
  // show that nothing was overwritten, added or left behind.
  const std::string input = Bytes(dir.path() / "tone.wav");
  const std::vector<std::string> before = Listing(dir.path());
  QStringList args;
  for (const QString& arg : c.args) {
    // Each "DIR/" in an argument becomes the test folder's path, so cases such as "DIR/./tone.wav"
    // keep their odd forms.
    args << QString(arg).replace(QStringLiteral("DIR/"), Arg(dir.path()) + "/");
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (c.environment) {
    c.environment(env);
  }
  const ToolRun run = RunRenderTool(args, env);
  ASSERT_TRUE(run.exitedNormally) << "the renderer hung or crashed";
  EXPECT_EQ(Bytes(dir.path() / "tone.wav"), input) << "the recording was changed";
  // An empty message marks a case expected to succeed.
  if (*c.message == '\0') {
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString()) << "a tool that opens no window prints only its own messages";
    if (c.check) {
      c.check(dir.path());
    }
    return;
  }
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(run.err.startsWith(QStringLiteral("vantor-scope-render: ")));
  // One newline in all of stderr: the refusal is a single line and nothing else was printed.
  EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
  // A refused render must leave the folder exactly as it was, with no partial picture or JSON
  // file.
  EXPECT_EQ(Listing(dir.path()), before) << "nothing is written when a render is refused";
}

// Each instance is named after its label, so a failure names the hostile case.
INSTANTIATE_TEST_SUITE_P(
    Table, HostilePath,
    ::testing::Values(
        HostileCase{"NamedPipeAsInput",
                    [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "pipe.wav").c_str(), 0600), 0); },
                    {"DIR/pipe.wav", "DIR/out.png"},
                    "pipe.wav: not a regular file (it is a named pipe)",
                    nullptr,
                    nullptr},
        HostileCase{"PictureOverTheInput",
                    nullptr,
                    {"DIR/tone.wav", "DIR/tone.wav"},
                    "tone.wav is the input file",
                    nullptr,
                    nullptr},
        HostileCase{"JsonOverTheInput",
                    nullptr,
                    {"DIR/tone.wav", "DIR/out.png", "--json", "DIR/tone.wav"},
                    "is the input file",
                    nullptr,
                    nullptr},
        HostileCase{"InputUnderAnotherName",
                    nullptr,
                    {"DIR/tone.wav", "DIR/./tone.wav"},
                    "is the input file",
                    nullptr,
                    nullptr},
        HostileCase{"LinkToTheInput",
                    [](const fs::path& d) { fs::create_symlink("tone.wav", d / "link.png"); },
                    {"DIR/tone.wav", "DIR/link.png"},
                    "is the input file",
                    nullptr,
                    nullptr},
        HostileCase{"JsonOverThePictureUnderAnotherName",
                    nullptr,
                    {"DIR/tone.wav", "DIR/s.png", "--json", "DIR/./s.png"},
                    "are the same file",
                    nullptr,
                    nullptr},
        HostileCase{"FrameNamesMeet",
                    nullptr,
                    {"--frames", "all", "DIR/tone.wav", "DIR/f%d.x", "--json", "DIR/./f%d.x"},
                    "are the same file",
                    nullptr,
                    nullptr},
        HostileCase{"LongestOutputName",
                    nullptr,
                    {"DIR/tone.wav", QString::fromStdString("DIR/" + LongName(255))},
                    "",
                    nullptr,
                    [](const fs::path& d) {
                      // 694 by 508 is the picture size the renderer gives when none is asked for.
                      EXPECT_EQ(QImage(Arg(d / LongName(255))).size(), QSize(694, 508));
                      // The listing holds the picture under its full 255-byte name and the input,
                      // with nothing else beside them.
                      EXPECT_EQ(Listing(d), (std::vector<std::string>{LongName(255), "tone.wav"}));
                    }},
        HostileCase{"LongFrameNames",
                    nullptr,
                    {"--frames", "8:9", "DIR/tone.wav",
                     QString::fromStdString("DIR/" + std::string(240, 'f') + "-%05d.png")},
                    "",
                    nullptr,
                    [](const fs::path& d) {
                      // %05d pads frame 9 to "00009", so the name is 240 letters plus
                      // "-00009.png", 250 bytes in all.
                      EXPECT_TRUE(fs::exists(d / (std::string(240, 'f') + "-00009.png")));
                      // Three entries: the tone and the two frames 8 and 9.
                      EXPECT_EQ(Listing(d).size(), 3u);
                    }},
        HostileCase{"ReplacedOutputKeepsItsMode",
                    [](const fs::path& d) {
                      // The existing output holds other bytes and has owner read and write
                      // permissions only, so the check afterwards can see whether the new picture
                      // took its place and kept that mode.
                      std::ofstream(d / "out.png") << "old";
                      fs::permissions(d / "out.png",
                                      fs::perms::owner_read | fs::perms::owner_write);
                    },
                    {"DIR/tone.wav", "DIR/out.png"},
                    "",
                    nullptr,
                    [](const fs::path& d) {
                      // The picture replaced the old file's bytes but kept its owner-only
                      // permissions.
                      EXPECT_EQ(fs::status(d / "out.png").permissions(),
                                fs::perms::owner_read | fs::perms::owner_write);
                      EXPECT_FALSE(QImage(Arg(d / "out.png")).isNull());
                    }},
        HostileCase{"NoRuntimeFolder",
                    nullptr,
                    {"DIR/tone.wav", "DIR/out.png"},
                    "",
                    [](QProcessEnvironment& env) { env.remove(QStringLiteral("XDG_RUNTIME_DIR")); },
                    nullptr},
        HostileCase{"PlatformThatCannotOpen",
                    nullptr,
                    {"DIR/tone.wav", "DIR/out.png"},
                    "",
                    [](QProcessEnvironment& env) {
                      // With no display variables and the xcb platform forced, no window system
                      // can open, yet the render must still succeed with empty stderr.
                      env.remove(QStringLiteral("DISPLAY"));
                      env.remove(QStringLiteral("WAYLAND_DISPLAY"));
                      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
                    },
                    [](const fs::path& d) {
                      // The picture still comes out at the default size.
                      EXPECT_EQ(QImage(Arg(d / "out.png")).size(), QSize(694, 508));
                    }}),
    [](const auto& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace vscope::testing
