// A render that is stopped, by a signal or by a file-size limit, leaves whole pictures and no
// staging file, says in one line what happened and ends with a failing status.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "ToolProcess.h"
#include "ToolRun.h"
#include "support/TestWav.h"

namespace vscope::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What a stopped render left in `folder`: the staging files and the pictures that are not whole.
struct Leftovers {
  // Names that begin with ".vscope-". Any such entry counts, whatever its extension.
  std::vector<std::string> staging;
  std::vector<std::string> broken;
  size_t pictures = 0;
};

// Looks only at the folder's top level. Files that are neither staging names nor .png, such as
// err.txt, are ignored.
Leftovers Inspect(const fs::path& folder) {
  Leftovers left;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".vscope-")) {
      left.staging.push_back(name);
    } else if (name.ends_with(".png")) {
      ++left.pictures;
      // A picture counts as broken unless IsWholePng accepts it at 694 by 508, the size a whole
      // frame picture has.
      if (!IsWholePng(entry.path(), 694, 508)) {
        left.broken.push_back(name);
      }
    }
  }
  return left;
}

class InterruptedRender : public ::testing::Test {
 protected:
  // A minute at 44100 Hz: 600 frames, time enough to be stopped midway.
  static void SetUpTestSuite() {
    // Sixty seconds of 44100 Hz stereo, written once for all the suite's tests to read.
    WriteStereoWav(Recording(), 44100,
                   ToneFrames(60 * 44100, {.period = 97.3, .amplitude = 9000},
                              {.period = 31.1, .amplitude = 5000}));
  }
  // One per process: ctest runs this suite's tests side by side, and each removes its own.
  static fs::path Recording() {
    return fs::temp_directory_path() / ("vscope-interrupted-" + std::to_string(getpid()) + ".wav");
  }
  // Runs once, after the suite's last test.
  static void TearDownTestSuite() { fs::remove(Recording()); }
  TempDir dir;
};

struct Stop {
  int signo;
  const char* name;
};

TEST_F(InterruptedRender, ASignalLeavesWholeFramesAndNoStagingFile) {
  const std::vector<Stop> stops = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
  // Three runs for each of three signals gives nine renders, each into its own folder, such as
  // "SIGTERM2".
  for (int run = 0; run < 3; ++run) {
    for (const Stop& stop : stops) {
      SCOPED_TRACE(std::string(stop.name) + ", run " + std::to_string(run));
      const fs::path frames = dir.path() / (std::string(stop.name) + std::to_string(run));
      fs::create_directory(frames);
      const pid_t child = StartRenderTool(
          {.args = {"--frames", "all", Recording().string(), (frames / "f-%05d.png").string()},
           .stderrFile = frames / "err.txt",
           .stdoutFd = -1,
           .fileSizeLimit = std::nullopt,
           .hangupIgnored = false});
      ASSERT_GT(child, 0);
      // Once the first frames are there, at a different moment each run.
      const auto deadline = std::chrono::steady_clock::now() + 30s;
      // Waiting for f-00002.png, the third picture, is what the check of at least three pictures
      // below rests on. If the deadline passes first, the signal is sent anyway.
      while (!fs::exists(frames / "f-00002.png") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
      }
      // A delay of 0, 7 or 14 ms, so each run is stopped at a different point in the render.
      std::this_thread::sleep_for(std::chrono::milliseconds(run * 7));
      kill(child, stop.signo);
      const std::optional<int> status = WaitForTool(child, 30s);
      ASSERT_TRUE(status) << "the renderer did not end";
      const bool byTheSignal = WIFSIGNALED(*status) && WTERMSIG(*status) == stop.signo;
      // A renderer that catches the signal may instead exit with 128 plus its number, for example
      // 130 for SIGINT (2) or 143 for SIGTERM (15).
      const bool withItsStatus = WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + stop.signo;
      EXPECT_TRUE(byTheSignal || withItsStatus) << "status " << *status;
      const std::vector<std::string> lines = Lines(frames / "err.txt");
      ASSERT_EQ(lines.size(), 1u) << "one line says what happened";
      EXPECT_NE(lines[0].find(stop.name), std::string::npos) << lines[0];
      fs::remove(frames / "err.txt");
      const Leftovers left = Inspect(frames);
      EXPECT_EQ(left.staging, std::vector<std::string>());
      EXPECT_EQ(left.broken, std::vector<std::string>());
      // At least three, because f-00002.png had appeared. Fewer than 600, the number of frames a
      // whole minute gives.
      EXPECT_GE(left.pictures, 3u);
      EXPECT_LT(left.pictures, 600u) << "stopped midway";
    }
  }
}

// Started under nohup, a render keeps SIGHUP ignored and runs to its end.
TEST_F(InterruptedRender, AnIgnoredHangupStaysIgnored) {
  const fs::path frames = dir.path() / "nohup";
  fs::create_directory(frames);
  // Three seconds gives 30 frames at the 10 per second of the minute-long recording, so the last
  // one is f-00029.png, checked at the end.
  WriteStereoWav(dir.path() / "short.wav", 44100,
                 ToneFrames(3 * 44100, {.period = 97.3, .amplitude = 9000}, {}));
  const pid_t child =
      StartRenderTool({.args = {"--frames", "all", (dir.path() / "short.wav").string(),
                                (frames / "f-%05d.png").string()},
                       .stderrFile = dir.path() / "err.txt",
                       .stdoutFd = -1,
                       .fileSizeLimit = std::nullopt,
                       .hangupIgnored = true});
  ASSERT_GT(child, 0);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!fs::exists(frames / "f-00000.png") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  // Sent after the first picture exists. With hangupIgnored the render must still end with status
  // 0 and print nothing.
  kill(child, SIGHUP);
  const std::optional<int> status = WaitForTool(child, 30s);
  ASSERT_TRUE(status) << "the renderer did not end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
  EXPECT_EQ(Lines(dir.path() / "err.txt"), std::vector<std::string>());
  EXPECT_TRUE(fs::exists(frames / "f-00029.png"));
}

// A second of silence, then loud noise: the first pictures are small, the later ones large.
std::vector<int16_t> QuietThenLoud() {
  // Three seconds of interleaved stereo, two values per frame. The first 2 * 44100 values, one
  // second of both channels, stay zero.
  std::vector<int16_t> samples(2 * 44100 * 3, 0);
  std::mt19937 noise(7);
  for (size_t i = 2 * 44100; i < samples.size(); ++i) {
    // noise() % 40001 lies in 0..40000, so the samples span -20000..20000. Seed 7 makes the noise
    // the same on every run.
    samples[i] = static_cast<int16_t>(static_cast<int32_t>(noise() % 40001) - 20000);
  }
  return samples;
}

TEST_F(InterruptedRender, AFileSizeLimitEndsTheRenderWithAMessage) {
  WriteStereoWav(dir.path() / "in.wav", 44100, QuietThenLoud());
  // The sizes of the pictures --frames writes.
  const auto size = [&](int frame) {
    const QString range = QString::number(frame) + ":" + QString::number(frame);
    const ToolRun run =
        RunRenderTool({"--frames", range, Arg(dir.path() / "in.wav"), Arg(dir.path() / "s%d.png")});
    const fs::path out = dir.path() / ("s" + std::to_string(frame) + ".png");
    return run.exitCode == 0 ? fs::file_size(out) : 0;
  };
  // Frame 0 lies in the silent first second and frame 25 at 2.5 s, inside the noise.
  const uintmax_t quiet = size(0);
  const uintmax_t loud = size(25);
  // The loud picture must be more than a quarter larger. For example, if quiet is 40000 bytes,
  // loud must exceed 50000.
  ASSERT_GT(loud, quiet + quiet / 4) << "the loud frames' pictures must be the larger ones";
  const fs::path frames = dir.path() / "frames";
  fs::create_directory(frames);
  const pid_t child =
      StartRenderTool({.args = {"--frames", "all", Arg(dir.path() / "in.wav").toStdString(),
                                (frames / "f-%05d.png").string()},
                       .stderrFile = dir.path() / "err.txt",
                       .stdoutFd = -1,
                       .fileSizeLimit = (quiet + loud) / 2,
                       .hangupIgnored = false});
  ASSERT_GT(child, 0);
  const std::optional<int> status = WaitForTool(child, 60s);
  ASSERT_TRUE(status) << "the renderer did not end";
  // The render must end through its own exit and not be killed by a signal. Its one line must
  // carry the text of EFBIG.
  ASSERT_TRUE(WIFEXITED(*status)) << "killed by signal " << WTERMSIG(*status);
  EXPECT_NE(WEXITSTATUS(*status), 0);
  const std::vector<std::string> lines = Lines(dir.path() / "err.txt");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(std::strerror(EFBIG)), std::string::npos) << lines[0];
  const Leftovers left = Inspect(frames);
  EXPECT_EQ(left.staging, std::vector<std::string>());
  EXPECT_EQ(left.broken, std::vector<std::string>());
  EXPECT_GE(left.pictures, 1u) << "the quiet frames are written";
  // At least one quiet picture, and fewer than the 30 frames a whole three-second render makes.
  EXPECT_LT(left.pictures, 30u);
}

}  // namespace
}  // namespace vscope::testing
