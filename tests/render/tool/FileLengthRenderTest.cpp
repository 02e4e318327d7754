// Recordings whose length is not what their header says, and very short ones, rendered: the
// frames are those of the audio the file really holds, in bounded memory whatever the header
// promises; a sound shorter than one buffer is drawn as that buffer with silence after it; and
// stderr carries the tool's own one line on failure and nothing on success.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "ToolRun.h"
#include "support/TestSoundFile.h"
#include "support/TestWav.h"

namespace vscope::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kBuffer = 4410;
// The tool's own needs (Qt, fonts, one picture) lie near 80 MB of address space; a picture of
// 8192 x 8192 takes 256 MB alone.
constexpr uint64_t kAddressSpace = uint64_t{256} * 1024 * 1024;

QByteArray Bytes(const fs::path& path) {
  QFile file(Arg(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

size_t FilesIn(const fs::path& dir) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) {
    ++count;
  }
  return count;
}

struct DamagedCase {
  const char* label;
  std::function<bool(const fs::path&)> damage;
};
void PrintTo(const DamagedCase& c, std::ostream* os) {
  *os << c.label;
}

class DamagedRecording : public ::testing::TestWithParam<DamagedCase> {
 protected:
  fs::path Path(const char* name) const { return dir.path() / name; }
  TempDir dir;
};

// Three seconds of a FLAC, damaged: the default frame is the last whole buffer the file really
// holds, the next one is beyond it, and every frame comes out under a memory limit that a
// header promising hours of audio would break.
TEST_P(DamagedRecording, EndsAtTheLastBufferThatReallyExists) {
  const fs::path take = Path("take.flac");
  ASSERT_TRUE(WriteToneFile(take, ToneFile{.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                           .rate = 44100,
                                           .frequency = {1000, 440},
                                           .amplitude = {0.5, 0.3},
                                           .seconds = 3}));
  ASSERT_TRUE(GetParam().damage(take));
  const uint64_t buffers = DecodedFrames(take) / kBuffer;
  ASSERT_GT(buffers, 1u);
  const QString last = QString::number(buffers - 1);

  ToolRun run = RunRenderTool({Arg(take), Arg(Path("default.png"))});
  ASSERT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();
  EXPECT_EQ(run.err.toStdString(), "");
  run = RunRenderTool({"--frame", last, Arg(take), Arg(Path("last.png"))});
  ASSERT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();
  EXPECT_EQ(Bytes(Path("default.png")), Bytes(Path("last.png")));
  run = RunRenderTool({"--frame", QString::number(buffers), Arg(take), Arg(Path("next.png"))});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(run.err.contains("is beyond the file")) << run.err.toStdString();

  fs::create_directory(Path("frames"));
  run = RunRenderToolWithin(kAddressSpace,
                            {"--frames", "all", Arg(take), Arg(Path("frames") / "f-%03d.png")});
  ASSERT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();
  EXPECT_EQ(FilesIn(Path("frames")), buffers);
  EXPECT_TRUE(
      fs::exists(Path("frames") / QString::asprintf("f-%03d.png", last.toInt()).toStdString()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedRecording,
    ::testing::Values(
        // Written to a pipe: the encoder could not go back to write the length.
        DamagedCase{"LengthUnknown", [](const fs::path& p) { return SetFlacTotalSamples(p, 0); }},
        DamagedCase{
            "LengthOf2To36Samples",
            [](const fs::path& p) { return SetFlacTotalSamples(p, (uint64_t{1} << 36) - 1); }},
        DamagedCase{"CutAt60Percent",
                    [](const fs::path& p) {
                      CutFile(p, 0.6);
                      return true;
                    }}),
    [](const auto& param) { return std::string(param.param.label); });

// Rendering every frame of a FLAC whose length is learnt by rendering it: the names of each
// frame are checked as its frame comes, so a name that is the recording under another name
// ends the render there, the recording untouched and every frame before it written whole.
TEST(UnknownLengthRender, AFrameNamedAsTheRecordingEndsTheRenderAtThatFrame) {
  const TempDir dir;
  const fs::path take = dir.path() / "take.flac";
  ASSERT_TRUE(WriteToneFile(take, ToneFile{.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                           .rate = 44100,
                                           .frequency = {1000, 440},
                                           .amplitude = {0.5, 0.3},
                                           .seconds = 1}));
  ASSERT_TRUE(SetFlacTotalSamples(take, 0));
  const QByteArray recording = Bytes(take);
  fs::create_directory(dir.path() / "frames");
  fs::create_symlink(take, dir.path() / "frames" / "f-4.png");
  const ToolRun run =
      RunRenderTool({"--frames", "all", Arg(take), Arg(dir.path() / "frames" / "f-%d.png")});
  ASSERT_TRUE(run.exitedNormally);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(run.err.contains("f-4.png is the input file")) << run.err.toStdString();
  EXPECT_EQ(Bytes(take), recording);
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(QImage(Arg(dir.path() / "frames" / ("f-" + std::to_string(k) + ".png"))).width() >
                0)
        << "frame " << k;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "frames" / "f-5.png"));
}

// A 67 ms click draws the same picture and state as the same frames followed by silence to
// one whole buffer.
TEST(ShortRecording, RendersAsOneBufferOfItsSoundThenSilence) {
  const TempDir dir;
  const std::vector<int16_t> click = ToneFrames(2955, {100, 12000, 0}, {50, 8000, 0});
  std::vector<int16_t> padded = click;
  padded.resize(2 * kBuffer, 0);
  WriteStereoWav(dir.path() / "click.wav", 44100, click);
  WriteStereoWav(dir.path() / "padded.wav", 44100, padded);
  for (const char* name : {"click", "padded"}) {
    const std::string base = (dir.path() / name).string();
    const ToolRun run =
        RunRenderTool({Arg(base + ".wav"), Arg(base + ".png"), "--json", Arg(base + ".json")});
    ASSERT_TRUE(run.exitedNormally && run.exitCode == 0) << name << ": " << run.err.toStdString();
  }
  EXPECT_EQ(Bytes(dir.path() / "click.png"), Bytes(dir.path() / "padded.png"));
  EXPECT_EQ(ReadJson(dir.path() / "click.json"), ReadJson(dir.path() / "padded.json"));
  EXPECT_FALSE(ReadJson(dir.path() / "click.json").isEmpty());
}

// Short sounds a desktop plays, as the system ships them: a click that fits in one buffer and
// a bell that fills one and a half. Their picture shows the sound at every time base: at the
// slowest the 200 ms window starts a buffer before the frame, which must hold the sound too.
TEST(ShortRecording, ShowsARealShortSoundAtEveryTimeBase) {
  const TempDir dir;
  for (const char* name : {"audio-volume-change", "bell"}) {
    const fs::path sound =
        fs::path("/usr/share/sounds/freedesktop/stereo") / (name + std::string(".oga"));
    ASSERT_TRUE(fs::exists(sound)) << sound << " is missing: scripts/test installs it";
    for (int timeBase = 1; timeBase <= 7; ++timeBase) {
      const fs::path json = dir.path() / "state.json";
      const ToolRun run = RunRenderTool({"--time-base", QString::number(timeBase), Arg(sound),
                                         Arg(dir.path() / "out.png"), "--json", Arg(json)});
      ASSERT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();
      const QJsonObject state = ReadJson(json);
      const std::vector<double> samples = Numbers(state["Ch1Samples"]);
      const auto first = static_cast<size_t>(state["Trigger1"].toInt());
      const auto shown = static_cast<size_t>(state["SamplesPerScreen"].toInt());
      ASSERT_LE(first + shown, samples.size());
      double loudest = 0;
      for (size_t i = first; i < first + shown; ++i) {
        loudest = std::max(loudest, std::abs(samples[i]));
      }
      const std::vector<double> spectrum = Numbers(state["Mag1"]);
      EXPECT_GT(loudest, 100) << name << " at time base " << timeBase << ": a flat trace";
      EXPECT_GT(*std::max_element(spectrum.begin(), spectrum.end()), 1.0)
          << name << " at time base " << timeBase << ": an empty spectrum";
    }
  }
}

struct Mp3Case {
  const char* label;
  std::function<void(const fs::path&)> damage;
  QString err;  // all of stderr, after the file's path
};
void PrintTo(const Mp3Case& c, std::ostream* os) {
  *os << c.label;
}

class Mp3Messages : public ::testing::TestWithParam<Mp3Case> {};

// The MPEG decoder under the sound file library prints notes of its own on damaged files;
// none of them reaches the tool's stderr.
TEST_P(Mp3Messages, StderrHoldsOnlyTheToolsOwnLine) {
  const Mp3Case& c = GetParam();
  const TempDir dir;
  const fs::path take = dir.path() / "take.mp3";
  if (!WriteToneFile(take, ToneFile{.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
                                    .rate = 44100,
                                    .frequency = {1000, 440},
                                    .amplitude = {0.5, 0.3},
                                    .seconds = 2})) {
    GTEST_SKIP() << "the sound file library cannot write MP3 here";
  }
  if (c.damage) {
    c.damage(take);
  }
  const ToolRun run = RunRenderTool({Arg(take), Arg(dir.path() / "out.png")});
  ASSERT_TRUE(run.exitedNormally);
  EXPECT_EQ(run.exitCode, c.err.isEmpty() ? 0 : 1);
  EXPECT_EQ(run.err.toStdString(),
            c.err.isEmpty() ? "" : ("vantor-scope-render: " + Arg(take) + c.err).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Files, Mp3Messages,
    ::testing::Values(Mp3Case{"Whole", nullptr, ""},
                      // The stream's size in its first frame no longer matches the file.
                      Mp3Case{"CutShort", [](const fs::path& p) { CutFile(p, 0.3); }, ""},
                      // Its first frames, then zeros the decoder gives up on.
                      Mp3Case{"FirstFramesThenZeros",
                              [](const fs::path& p) {
                                const QByteArray head = Bytes(p).left(800);
                                QFile file(Arg(p));
                                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                                file.write(head + QByteArray(10000, '\0'));
                              },
                              ": holds no audio\n"}),
    [](const auto& param) { return std::string(param.param.label); });

// No exception leaves the tool: a picture larger than the memory it may use ends in one line
// and a failed exit, not an abort.
TEST(RenderMemory, RunningOutEndsInOneLine) {
  const TempDir dir;
  WriteStereoWav(dir.path() / "tone.wav", 44100, ToneFrames(kBuffer, {100, 12000, 0}, {}));
  const ToolRun run = RunRenderToolWithin(
      kAddressSpace,
      {"--size", "8192x8192", Arg(dir.path() / "tone.wav"), Arg(dir.path() / "out.png")});
  EXPECT_TRUE(run.exitedNormally);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.toStdString(), "vantor-scope-render: out of memory\n");
  EXPECT_FALSE(fs::exists(dir.path() / "out.png"));
}

}  // namespace
}  // namespace vscope::testing
