// vantor-scope-render run as a process on WAV files written by the tests.

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ToolRun.h"
#include "support/TestWav.h"

namespace vscope::testing {
namespace {

namespace fs = std::filesystem;

// 1102.5 Hz on channel 1 and 2205 Hz on channel 2, whole periods of 40 and 20 samples at
// 44100 Hz (20 and 10 at 22050 Hz), each rising through zero at the file's first frame.
std::vector<int16_t> TwoTones(uint32_t rate, size_t frames) {
  // ToneFrames takes its periods in samples: at 44100 Hz this gives 44100 / 1102.5 = 40, and
  // channel 2 at half that period plays twice the frequency at half the amplitude.
  const double period = rate / 1102.5;
  return ToneFrames(frames, {period, 10000}, {period / 2, 5000});
}

// The index of the first largest magnitude; for an empty vector this is 0.
size_t Peak(const std::vector<double>& magnitudes) {
  return static_cast<size_t>(std::max_element(magnitudes.begin(), magnitudes.end()) -
                             magnitudes.begin());
}

// Each test gets its own TempDir; Path turns a name inside it into a command-line argument.
class RenderTool : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return Arg(dir.path() / name); }
  // Renders `wav` with `options`, expecting success; the state comes back from the JSON.
  QJsonObject Render(const QString& wav, QStringList options) {
    // The caller's options come first, then input, picture and JSON path. Render checks with
    // EXPECT, not ASSERT, so after a failed run ReadJson gives an empty object and the later
    // checks fail without a crash.
    options << wav << Path("out.png") << QStringLiteral("--json") << Path("state.json");
    const ToolRun run = RunRenderTool(options);
    EXPECT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();
    return ReadJson(dir.path() / "state.json");
  }
  TempDir dir;
};

// A row of the table: the options to pass and the ReadyBuffer and trigger values the JSON must
// then hold.
struct ToneCase {
  const char* label;
  uint32_t rate;
  QStringList options;
  int readyBuffer;
  int trigger1;
  int trigger2;
};
// gtest prints a parameter with this, so a failing row is named by its label.
void PrintTo(const ToneCase& c, std::ostream* os) {
  *os << c.label;
}

class ToneRender : public RenderTool, public ::testing::WithParamInterface<ToneCase> {};

// The triggers follow the phase at the start of the frame's window: at 10 ms per division
// frame k begins with the file's buffer k - 1.
TEST_P(ToneRender, TriggersAndSpectrumPeaksOfTheChosenFrame) {
  const ToneCase& c = GetParam();
  // One second of audio, so the file holds buffers 0 to 9 and a render by default shows
  // ReadyBuffer 9.
  WriteStereoWav(dir.path() / "tone.wav", c.rate, TwoTones(c.rate, c.rate));
  const QJsonObject state = Render(Path("tone.wav"), c.options);
  EXPECT_EQ(state["SampleRate"].toInt(), static_cast<int>(c.rate));
  EXPECT_EQ(state["ReadyBuffer"].toInt(), c.readyBuffer);
  EXPECT_EQ(state["Trigger1"].toInt(), c.trigger1);
  EXPECT_EQ(state["Trigger2"].toInt(), c.trigger2);
  EXPECT_EQ(state["Ch1Samples"].toArray().size(), 8821);
  const std::vector<double> mag1 = Numbers(state["Mag1"]);
  const std::vector<double> mag2 = Numbers(state["Mag2"]);
  // The bin width is 10.77 Hz at both rates, so the peaks keep their indices while the 22050 Hz
  // file has half as many bins.
  const size_t bins = c.rate == 44100 ? 1858 : 929;
  ASSERT_EQ(mag1.size(), bins);
  ASSERT_EQ(mag2.size(), bins);
  // 1102.5 Hz lies at bin 102.4 and 2205 Hz at bin 204.8 of 10.77 Hz.
  EXPECT_EQ(Peak(mag1), 102u);
  // The thresholds are half the written amplitudes, 10000 and 5000.
  EXPECT_GT(mag1[102], 5000);
  EXPECT_EQ(Peak(mag2), 205u);
  EXPECT_GT(mag2[205], 2500);
}

// Worked example: frame 6 starts with buffer 5, at sample 5 × 4410 = 22050. That is 10 samples
// into channel 1's 40-sample period, so its next rising crossing is 30 on; it is also 10 into
// channel 2's 20-sample period, giving 10. Frame 9 starts at 35280 = 882 × 40, exactly on a
// crossing, so the trigger is a whole period on, 40. By default both triggers follow channel 1;
// `--sync 2` makes both follow channel 2; `1,2` gives each channel its own; `none` gives 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ToneRender,
    ::testing::Values(ToneCase{"LastBuffer", 44100, {}, 9, 40, 40},
                      ToneCase{"Frame6", 44100, {"--frame", "6"}, 6, 30, 30},
                      ToneCase{"SyncOnChannel2", 44100, {"--frame", "6", "--sync", "2"}, 6, 10, 10},
                      ToneCase{"SyncEach", 44100, {"--frame", "6", "--sync", "1,2"}, 6, 30, 10},
                      ToneCase{"SyncNone", 44100, {"--sync", "none"}, 9, 1, 1},
                      ToneCase{"Rate22050", 22050, {}, 9, 20, 20},
                      ToneCase{"Rate22050Sync2", 22050, {"--frame", "6", "--sync", "2"}, 6, 5, 5}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(RenderTool, FrameZeroShowsTheUnrecordedRingBufferFirst) {
  const std::vector<int16_t> frames = TwoTones(44100, 44100);
  WriteStereoWav(dir.path() / "tone.wav", 44100, frames);
  const QJsonObject state = Render(Path("tone.wav"), {"--frame", "0"});
  const std::vector<double> ch1 = Numbers(state["Ch1Samples"]);
  ASSERT_EQ(ch1.size(), 8821u);
  // The first 4410 positions are the ring buffer that nothing has been recorded into yet.
  EXPECT_TRUE(std::all_of(ch1.begin(), ch1.begin() + 4410, [](double v) { return v == 0; }));
  for (size_t i = 0; i < 4410; ++i) {
    // frames[2 * i] is channel 1 of frame i in the interleaved vector; ASSERT stops at the first
    // mismatch, not after thousands.
    ASSERT_EQ(ch1[4410 + i], frames[2 * i]) << "position " << 4410 + i;
  }
  EXPECT_EQ(state["ReadyBuffer"].toInt(), 0);
  EXPECT_EQ(state["Trigger1"].toInt(), 1);
}

// The options to pass, whether the JSON should report an offset as measured, the two offsets, and
// channel 1's first shown sample after any removal.
struct DcCase {
  const char* label;
  QStringList options;
  bool measured;
  int offset1;
  int offset2;
  int firstSample1;  // Ch1Samples[0]
};
void PrintTo(const DcCase& c, std::ostream* os) {
  *os << c.label;
}

class DcRender : public RenderTool, public ::testing::WithParamInterface<DcCase> {};

// The measurement waits for a buffer other than 0 and applies from the frame after it.
TEST_P(DcRender, MeasuredInTheFirstPassAfterBufferZero) {
  const DcCase& c = GetParam();
  // A period of 0 makes ToneFrames write only the offset: every channel-1 sample is 1000 and every
  // channel-2 sample is -300.
  WriteStereoWav(dir.path() / "dc.wav", 44100, ToneFrames(44100, {0, 0, 1000}, {0, 0, -300}));
  const QJsonObject state = Render(Path("dc.wav"), c.options);
  EXPECT_EQ(state["DcMeasured"].toBool(), c.measured);
  EXPECT_EQ(state["DcOffset1"].toInt(), c.offset1);
  EXPECT_EQ(state["DcOffset2"].toInt(), c.offset2);
  EXPECT_EQ(state["Ch1Samples"].toArray().at(0).toInt(), c.firstSample1);
}

// Frame 0 shows the unrecorded zeros and has measured nothing. Frame 1 has measured but still
// shows the raw 1000, and frame 2 shows 1000 - 1000 = 0. Without --dc-removal, frame 2 keeps 1000.
INSTANTIATE_TEST_SUITE_P(
    Table, DcRender,
    ::testing::Values(DcCase{"Frame0", {"--dc-removal", "--frame", "0"}, false, 0, 0, 0},
                      DcCase{"Frame1", {"--dc-removal", "--frame", "1"}, true, 1000, -300, 1000},
                      DcCase{"Frame2", {"--dc-removal", "--frame", "2"}, true, 1000, -300, 0},
                      DcCase{"SwitchedOff", {"--frame", "2"}, false, 0, 0, 1000}),
    [](const auto& param) { return std::string(param.param.label); });

// Whether the colour appears inside the plot rectangle [left, right, top, bottom].
bool Shows(const QImage& image, const QJsonValue& rect, QColor colour) {
  // Both ends of the rectangle are inclusive; the scan stops at the first pixel of that colour.
  const QJsonArray r = rect.toArray();
  for (int y = r[2].toInt(); y <= r[3].toInt(); ++y) {
    for (int x = r[0].toInt(); x <= r[1].toInt(); ++x) {
      if (image.pixelColor(x, y) == colour) {
        return true;
      }
    }
  }
  return false;
}

// The options to pass, the picture size they must give, and which traces must then appear.
struct PictureCase {
  const char* label;
  QStringList options;
  QSize size;
  std::array<bool, 4> shown;  // yellow and lime in the time plot, then in the spectrum plot
};
void PrintTo(const PictureCase& c, std::ostream* os) {
  *os << c.label;
}

class PictureRender : public RenderTool, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureRender, ShowsTheTracesOfTheTickedChannels) {
  const PictureCase& c = GetParam();
  WriteStereoWav(dir.path() / "tone.wav", 44100, TwoTones(44100, 44100));
  const QJsonObject state = Render(Path("tone.wav"), c.options);
  const QImage image(Path("out.png"));
  ASSERT_EQ(image.size(), c.size);
  const QColor yellow(255, 255, 0), lime(0, 255, 0);
  // The OneChannelEach row shows that yellow is channel 1's trace and lime is channel 2's.
  EXPECT_EQ(Shows(image, state["TimeRect"], yellow), c.shown[0]);
  EXPECT_EQ(Shows(image, state["TimeRect"], lime), c.shown[1]);
  EXPECT_EQ(Shows(image, state["FreqRect"], yellow), c.shown[2]);
  EXPECT_EQ(Shows(image, state["FreqRect"], lime), c.shown[3]);
  // The panel column holds no Qt panels, only the window background.
  EXPECT_EQ(image.pixelColor(60, c.size.height() / 2), QColor(160, 160, 160));
}

// Without --size the picture is 694 × 508; with --size the picture has exactly that size.
INSTANTIATE_TEST_SUITE_P(
    Table, PictureRender,
    ::testing::Values(PictureCase{"Default", {}, {694, 508}, {true, true, true, true}},
                      PictureCase{
                          "OneChannelEach",
                          {"--time-channels", "2", "--spectrum-channels", "1", "--size", "800x600"},
                          {800, 600},
                          {false, true, true, false}},
                      PictureCase{"NoTraces",
                                  {"--time-channels", "none", "--spectrum-channels", "none"},
                                  {694, 508},
                                  {false, false, false, false}}),
    [](const auto& param) { return std::string(param.param.label); });

// With no spectrum ticked, the JSON reports 0 bins and a single zero for Mag1, while the trigger
// still matches the LastBuffer row.
TEST_F(RenderTool, NoSpectrumBoxTickedLeavesTheSpectraUncomputed) {
  WriteStereoWav(dir.path() / "tone.wav", 44100, TwoTones(44100, 44100));
  const QJsonObject state = Render(Path("tone.wav"), {"--spectrum-channels", "none"});
  EXPECT_EQ(state["FftBins"].toInt(), 0);
  EXPECT_EQ(Numbers(state["Mag1"]), std::vector<double>{0});
  EXPECT_EQ(state["Trigger1"].toInt(), 40);  // the frame still ran
}

// Removes the variables that pick a Qt platform or a display server; one 4410-frame buffer must
// still render at the default size.
TEST_F(RenderTool, NeedsNoDisplay) {
  WriteStereoWav(dir.path() / "tone.wav", 44100, TwoTones(44100, 4410));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    env.remove(QString::fromLatin1(name));
  }
  const ToolRun run = RunRenderTool({Path("tone.wav"), Path("out.png")}, env);
  EXPECT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();
  EXPECT_EQ(QImage(Path("out.png")).size(), QSize(694, 508));
}

// The usage goes to standard output and the exit code is 0.
TEST_F(RenderTool, HelpPrintsTheUsage) {
  const ToolRun run = RunRenderTool({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.out.startsWith("Usage: vantor-scope-render [options] INPUT OUTPUT.png\n"));
  EXPECT_TRUE(run.out.contains("--frames FIRST:LAST|all"));
  EXPECT_TRUE(run.out.contains("--spectrum-channels 1,2|1|2|none"));
}

// A row of the table: an optional step that puts a bad input in the folder, the arguments to pass,
// and the text standard error must contain.
struct BadCase {
  const char* label;
  std::function<void(const fs::path& dir)> prepare;
  QStringList args;  // "DIR/" is replaced by the test's folder
  const char* message;
};
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.label;
}

class BadInput : public RenderTool, public ::testing::WithParamInterface<BadCase> {};

// Every entry under `dir`, subfolders included, given relative to it and sorted, so two listings
// compare without regard to the order they were read in.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    names.push_back(entry.path().lexically_relative(dir).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A clear message and a failing exit, the old picture left as it was, nothing half written.
TEST_P(BadInput, IsRefusedWithAMessage) {
  const BadCase& c = GetParam();
  // out.png first gets the bytes "old", so any write to it shows; the stream is closed at the end
  // of its block, before the tool starts.
  WriteStereoWav(dir.path() / "tone.wav", 44100, TwoTones(44100, 44100));
  { std::ofstream(dir.path() / "out.png") << "old"; }
  if (c.prepare) {
    c.prepare(dir.path());
  }
  // Taken after `prepare`, so the prepared files are in it; an equal listing afterwards means the
  // tool left no file behind.
  const std::vector<std::string> before = Names(dir.path());
  QStringList args;
  for (const QString& arg : c.args) {
    // `DIR/` becomes the temporary folder's path.
    args << QString(arg).replace(QStringLiteral("DIR/"), Path("") + "/");
  }
  const ToolRun run = RunRenderTool(args);
  // Exiting normally rules out a crash by signal; the refusal must come as a nonzero exit code.
  EXPECT_TRUE(run.exitedNormally);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(run.err.contains(QStringLiteral("vantor-scope-render: "))) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
  EXPECT_EQ(Names(dir.path()), before);
  QFile old(Path("out.png"));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("old"));
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  WriteFile(path, bytes);
}

// The file covers one second, which is frames 0 to 9, so frame 10 is beyond it. The two
// NotWritable rows name a folder, `missing`, that no step creates. `--frames all` needs a number
// field in the output name, and `out.png` has none.
INSTANTIATE_TEST_SUITE_P(
    Table, BadInput,
    ::testing::Values(
        BadCase{"MissingFile", nullptr, {"DIR/none.wav", "DIR/out.png"}, "No such file"},
        BadCase{"FolderAsInput",
                [](const fs::path& d) { fs::create_directory(d / "folder.wav"); },
                {"DIR/folder.wav", "DIR/out.png"},
                "not a regular file"},
        BadCase{"NotAnAudioFile",
                [](const fs::path& d) { std::ofstream(d / "text.wav") << "hello"; },
                {"DIR/text.wav", "DIR/out.png"},
                "text.wav: not an audio file in a format that can be read"},
        BadCase{"BrokenWavHeader",
                [](const fs::path& d) {
                  // A LIST chunk comes before fmt, so the expected message shows the reader got
                  // past it to the zero channel count.
                  WriteBytes(d / "cut.wav",
                             WavBuilder().Riff().Chunk("LIST", 4).Fmt({.channels = 0}).Bytes());
                },
                {"DIR/cut.wav", "DIR/out.png"},
                "cut.wav: no channels in the fmt chunk"},
        BadCase{"NoAudio",
                [](const fs::path& d) { WriteBytes(d / "none.wav", StereoWav(44100, {})); },
                {"DIR/none.wav", "DIR/out.png"},
                "none.wav: holds no audio"},
        BadCase{"UnknownOption",
                nullptr,
                {"--colour", "red", "DIR/tone.wav", "DIR/out.png"},
                "unknown option \"--colour\""},
        BadCase{"OptionOutOfRange",
                nullptr,
                {"--time-base", "8", "DIR/tone.wav", "DIR/out.png"},
                "--time-base must be a whole number from 1 to 7"},
        BadCase{"FrameBeyondTheFile",
                nullptr,
                {"--frame", "10", "DIR/tone.wav", "DIR/out.png"},
                "--frame 10 is beyond the file"},
        BadCase{"FramesBeyondTheFile",
                nullptr,
                {"--frames", "8:12", "DIR/tone.wav", "DIR/out-%d.png"},
                "--frames 8:12 is beyond the file"},
        BadCase{"ChannelTheFileLacks",
                nullptr,
                {"--channels", "3,5", "DIR/tone.wav", "DIR/out.png"},
                "tone.wav: channel 3 was chosen, but the file has 2 channels"},
        BadCase{"BadRate",
                nullptr,
                {"--rate", "48000", "DIR/tone.wav", "DIR/out.png"},
                "--rate must be 22050 or 44100, not \"48000\""},
        BadCase{"FramesWithoutNumberField",
                nullptr,
                {"--frames", "all", "DIR/tone.wav", "DIR/out.png"},
                "holds no number field such as %05d"},
        BadCase{
            "PictureNotWritable", nullptr, {"DIR/tone.wav", "DIR/missing/out.png"}, "cannot write"},
        BadCase{"JsonNotWritable",
                nullptr,
                {"DIR/tone.wav", "DIR/out.png", "--json", "DIR/missing/state.json"},
                "cannot write"}),
    [](const auto& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace vscope::testing
