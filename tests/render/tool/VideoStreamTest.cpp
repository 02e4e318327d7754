// --frames with OUTPUT "-": every frame as one YUV4MPEG2 stream on standard output, read here by
// a reader of our own, and a reader that goes away ends the render cleanly.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ToolProcess.h"
#include "ToolRun.h"
#include "support/TestWav.h"

namespace vscope::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Holds a parsed YUV4MPEG2 stream. `frames` keeps each frame's payload without its "FRAME\n"
// marker, laid out as W*H luma bytes, then W*H Cb bytes, then W*H Cr bytes.
struct Y4m {
  std::string header;  // the first line, without its end
  int width = 0;
  int height = 0;
  std::vector<std::string> frames;  // each the Y, Cb and Cr planes
  bool whole = false;               // nothing left over, no frame cut short
};

// Reads a stream of 4:4:4 frames: the header's size fields, then "FRAME\n" and three planes.
Y4m ReadY4m(const std::string& bytes) {
  Y4m video;
  // Input with no newline at all gives an empty Y4m with `whole` false.
  const size_t end = bytes.find('\n');
  if (end == std::string::npos) {
    return video;
  }
  video.header = bytes.substr(0, end);
  std::istringstream fields(video.header);
  // Only the W and H tokens are read and every other header field is skipped. A token that is just
  // "W" or "H" makes std::stoi throw.
  for (std::string field; fields >> field;) {
    if (field[0] == 'W') {
      video.width = std::stoi(field.substr(1));
    } else if (field[0] == 'H') {
      video.height = std::stoi(field.substr(1));
    }
  }
  // With 4:4:4 sampling all three planes are full size. At 700x490 that is 343000 bytes per plane
  // and 1029000 bytes per frame.
  const size_t frameBytes = 3 * static_cast<size_t>(video.width) * video.height;
  size_t at = end + 1;
  while (at < bytes.size()) {
    // The marker comparison comes first, so when fewer than six bytes remain it fails before the
    // size subtraction could wrap around. A missing marker or a short frame returns with `whole`
    // still false.
    if (bytes.compare(at, 6, "FRAME\n") != 0 || bytes.size() - at - 6 < frameBytes) {
      return video;
    }
    video.frames.push_back(bytes.substr(at + 6, frameBytes));
    at += 6 + frameBytes;
  }
  // `whole` is reached only when the bytes were used up exactly. A header without sizes gives
  // frameBytes 0 and so counts as not whole.
  video.whole = frameBytes > 0;
  return video;
}

// A picture as the stream must carry it: BT.601 studio range by the integer steps the README
// gives.
std::string Planes(const QImage& picture) {
  // Converting to RGB32 lets pixel() give plain red, green and blue values for any PNG format.
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
  const size_t plane = static_cast<size_t>(rgb.width()) * rgb.height();
  std::string planes(3 * plane, '\0');
  size_t i = 0;
  for (int y = 0; y < rgb.height(); ++y) {
    for (int x = 0; x < rgb.width(); ++x, ++i) {
      const QRgb p = rgb.pixel(x, y);
      const int r = qRed(p);
      const int g = qGreen(p);
      const int b = qBlue(p);
      // For white (255, 255, 255): (220 * 255 + 128) >> 8 = 219, and 219 + 16 = 235. Black gives
      // 16. For any grey the Cb and Cr weights sum to 0, so both give 128.
      planes[i] = static_cast<char>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
      planes[plane + i] = static_cast<char>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
      planes[2 * plane + i] = static_cast<char>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
  }
  return planes;
}

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class VideoStream : public ::testing::Test {
 protected:
  // Writes three seconds at 44100 Hz (132300 frames). The periods are not whole numbers of
  // samples, so consecutive frames show different waveforms.
  void SetUp() override {
    WriteStereoWav(Path("take.wav"), 44100,
                   ToneFrames(3 * 44100, {.period = 97.3, .amplitude = 9000},
                              {.period = 31.1, .amplitude = 5000, .offset = 800}));
  }
  fs::path Path(const std::string& name) const { return dir.path() / name; }
  TempDir dir;
};

TEST_F(VideoStream, CarriesEveryFrameAsARenderOfThatFrameAloneShowsIt) {
  const std::vector<std::string> options = {"--time-base", "3", "--size", "700x490"};
  // O_CLOEXEC keeps this descriptor out of any other process the test starts.
  const int out = open(Path("video.y4m").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(out, 0);
  std::vector<std::string> args = options;
  // "11:14" includes both ends, so the stream should hold frames 11, 12, 13 and 14.
  args.insert(args.end(), {"--frames", "11:14", Path("take.wav").string(), "-"});
  const pid_t child = StartRenderTool({.args = args,
                                       .stderrFile = Path("err.txt"),
                                       .stdoutFd = out,
                                       .fileSizeLimit = std::nullopt,
                                       .hangupIgnored = false});
  close(out);
  const std::optional<int> status = WaitForTool(child, 60s);
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << ReadAll(Path("err.txt"));
  EXPECT_EQ(ReadAll(Path("err.txt")), "");

  const Y4m video = ReadY4m(ReadAll(Path("video.y4m")));
  // F10:1 is ten frames per second. C444 is the layout ReadY4m assumes.
  EXPECT_EQ(video.header, "YUV4MPEG2 W700 H490 F10:1 Ip A1:1 C444");
  EXPECT_TRUE(video.whole);
  ASSERT_EQ(video.frames.size(), 4u);
  EXPECT_NE(video.frames[0], video.frames[1]) << "the frames must tell their order";
  for (int k = 11; k <= 14; ++k) {
    QStringList single;
    for (const std::string& option : options) {
      single << QString::fromStdString(option);
    }
    single << "--frame" << QString::number(k) << Arg(Path("take.wav")) << Arg(Path("one.png"));
    const ToolRun run = RunRenderTool(single);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Each streamed frame must equal the single-frame PNG of the same options after the same
    // integer conversion. Using EXPECT_TRUE means a mismatch prints only the frame number, not the
    // megabyte-sized strings.
    EXPECT_TRUE(video.frames[k - 11] == Planes(QImage(Arg(Path("one.png"))))) << "frame " << k;
  }
}

TEST_F(VideoStream, AReaderThatGoesAwayEndsTheRenderWithAMessage) {
  int pipeEnds[2];
  // The tool gets the write end as its stdout. The test keeps only the read end.
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  const pid_t child = StartRenderTool({.args = {"--frames", "all", Path("take.wav").string(), "-"},
                                       .stderrFile = Path("err.txt"),
                                       .stdoutFd = pipeEnds[1],
                                       .fileSizeLimit = std::nullopt,
                                       .hangupIgnored = false});
  close(pipeEnds[1]);
  char some[4096];
  // Reading at least one byte confirms the tool started writing before the reader goes away.
  ASSERT_GT(read(pipeEnds[0], some, sizeof some), 0) << "the stream began";
  // With no reader left, the tool's next write to the pipe fails with EPIPE.
  close(pipeEnds[0]);
  const std::optional<int> status = WaitForTool(child, 30s);
  ASSERT_TRUE(status) << "the renderer hung";
  // The tool must exit on its own, not die from SIGPIPE.
  ASSERT_TRUE(WIFEXITED(*status)) << "killed by signal " << WTERMSIG(*status);
  EXPECT_NE(WEXITSTATUS(*status), 0);
  const std::vector<std::string> lines = Lines(Path("err.txt"));
  ASSERT_EQ(lines.size(), 1u);
  // The tool's stderr must be exactly one line, and it must contain the system's text for EPIPE.
  EXPECT_NE(lines[0].find(std::strerror(EPIPE)), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace vscope::testing
