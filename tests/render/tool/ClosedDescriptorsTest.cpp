// The renderer and the program started with standard descriptors closed, as a shell's `>&-`
// or `<&-` leaves them: each puts /dev/null there before it makes a descriptor of its own, so
// that nothing it writes lands in one of those, and a video for a closed standard output is
// refused in one line.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "ToolProcess.h"
#include "ToolRun.h"
#include "support/TestWav.h"

namespace vscope::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct ClosedCase {
  const char* label;
  std::vector<int> closed;
  bool video;    // OUTPUT "-", else numbered pictures
  bool refused;  // the video has nowhere to go
};
void PrintTo(const ClosedCase& c, std::ostream* os) {
  *os << c.label;
}

class ClosedDescriptors : public ::testing::TestWithParam<ClosedCase> {
 protected:
  fs::path Path(const std::string& name) const { return dir.path() / name; }
  TempDir dir;
};

TEST_P(ClosedDescriptors, TheRenderGoesWhereItWasSentOrIsRefused) {
  const ClosedCase& c = GetParam();
  WriteStereoWav(Path("tone.wav"), 44100,
                 ToneFrames(44100, {.period = 97.3, .amplitude = 9000}, {}));
  // Standard output, where it is open.
  const int out = open(Path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(out, 0);
  const pid_t child = StartRenderTool({.args = {"--frames", "0:3", Path("tone.wav").string(),
                                                c.video ? "-" : Path("f-%d.png").string()},
                                       .stderrFile = Path("err"),
                                       .stdoutFd = out,
                                       .fileSizeLimit = std::nullopt,
                                       .hangupIgnored = false,
                                       .closedFds = c.closed});
  close(out);
  const std::optional<int> status = WaitForTool(child, 60s);
  ASSERT_TRUE(status) << "the renderer hung";
  ASSERT_TRUE(WIFEXITED(*status)) << "killed by signal " << WTERMSIG(*status);
  const std::string err = ReadAll(Path("err"));

  if (c.refused) {
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(err,
              "vantor-scope-render: the video goes to standard output, which is closed: send it "
              "to a pipe or a file\n");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"err", "out", "tone.wav"}));
    EXPECT_EQ(ReadAll(Path("out")), "");
    return;
  }
  EXPECT_EQ(WEXITSTATUS(*status), 0) << err;
  EXPECT_EQ(err, "");
  const std::string video = ReadAll(Path("out"));
  if (!c.video) {
    EXPECT_EQ(video, "");
    for (int k = 0; k <= 3; ++k) {
      EXPECT_TRUE(IsWholePng(Path("f-" + std::to_string(k) + ".png"), 694, 508)) << k;
    }
    return;
  }
  // The stream and nothing else: its header and four whole 4:4:4 frames.
  const std::string header = "YUV4MPEG2 W694 H508 F10:1 Ip A1:1 C444\n";
  EXPECT_EQ(video.substr(0, header.size()), header);
  EXPECT_EQ(video.size(), header.size() + 4 * (6 + 3 * 694 * 508));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClosedDescriptors,
    ::testing::Values(ClosedCase{"VideoToAClosedOutput", {1}, true, true},
                      ClosedCase{"VideoToAClosedOutputAndInput", {0, 1}, true, true},
                      ClosedCase{"PicturesWithOutputClosed", {1}, false, false},
                      ClosedCase{"VideoWithInputClosed", {0}, true, false},
                      ClosedCase{"VideoWithErrorClosed", {2}, true, false}),
    [](const auto& param) { return std::string(param.param.label); });

// --version and --help of both programs still answer where their output goes, and end well
// where it is closed.
TEST(ClosedDescriptorsOfBothPrograms, VersionAndHelpAnswer) {
  const TempDir dir;
  for (const std::string program : {VS_RENDER_TOOL, VS_PROGRAM}) {
    const std::string name = fs::path(program).filename().string();
    const int out =
        open((dir.path() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(out, 0);
    pid_t child = StartRenderTool({.args = {"--help"},
                                   .stderrFile = dir.path() / "err",
                                   .stdoutFd = out,
                                   .fileSizeLimit = std::nullopt,
                                   .hangupIgnored = false,
                                   .closedFds = {0, 2},
                                   .program = program});
    close(out);
    std::optional<int> status = WaitForTool(child, 30s);
    ASSERT_TRUE(status && WIFEXITED(*status)) << name;
    EXPECT_EQ(WEXITSTATUS(*status), 0) << name;
    EXPECT_EQ(ReadAll(dir.path() / "out").rfind("Usage: " + name, 0), 0u) << name;

    child = StartRenderTool({.args = {"--version"},
                             .stderrFile = dir.path() / "err",
                             .stdoutFd = -1,
                             .fileSizeLimit = std::nullopt,
                             .hangupIgnored = false,
                             .closedFds = {0, 1},
                             .program = program});
    status = WaitForTool(child, 30s);
    ASSERT_TRUE(status && WIFEXITED(*status)) << name;
    EXPECT_EQ(WEXITSTATUS(*status), 0) << name;
    EXPECT_EQ(ReadAll(dir.path() / "err"), "") << name;
  }
}

// The running program holds /dev/null where it was started without its standard descriptors,
// not the descriptors it made itself (the event loop's, a file's), which anything printed to
// stdout or stderr would otherwise reach.
TEST(ClosedDescriptorsOfBothPrograms, TheRunningProgramHoldsDevNullInTheirPlace) {
  const TempDir dir;
  // A copy of its own, so that nothing it stores lands beside the build's.
  const fs::path program = dir.path() / "vantor-scope";
  fs::copy_file(VS_PROGRAM, program);
  const fs::path stats = dir.path() / "stats";
  const pid_t child =
      StartRenderTool({.args = {},
                       .stderrFile = dir.path() / "err",
                       .stdoutFd = -1,
                       .fileSizeLimit = std::nullopt,
                       .hangupIgnored = false,
                       .closedFds = {0, 1, 2},
                       .program = program.string(),
                       .environment = {"QT_QPA_PLATFORM=offscreen", "VANTOR_SCOPE_AUDIO=sim",
                                       "VANTOR_SCOPE_STATS=" + stats.string()}});
  ASSERT_GT(child, 0);
  // Its counters come once its window and event loop run.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  int status = 0;
  bool ended = false;
  while (!fs::exists(stats) && !ended && std::chrono::steady_clock::now() < deadline) {
    ended = waitpid(child, &status, WNOHANG) == child;
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_FALSE(ended) << "the program ended with status " << status;
  EXPECT_TRUE(fs::exists(stats)) << "the program wrote no counters";
  for (int fd = 0; fd <= 2; ++fd) {
    std::error_code error;
    const fs::path target =
        fs::read_symlink("/proc/" + std::to_string(child) + "/fd/" + std::to_string(fd), error);
    EXPECT_EQ(target, "/dev/null") << "descriptor " << fd << ": " << error.message();
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
}

}  // namespace
}  // namespace vscope::testing
