// vantor-scope-render --measure: the rows of every frame are the measurements of the very
// buffer the frame's state holds, written in full, as CSV or JSON lines.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <string>

#include "ToolRun.h"
#include "analysis/measure/MeasurementText.h"
#include "support/TestWav.h"

namespace vscope::testing {
namespace {

// The scope state that the measurements read, from a frame's --json file.
std::unique_ptr<ScopeState> StateFrom(const QJsonObject& json) {
  // Only these fields and the two sample buffers come from the JSON. Everything else keeps
  // ScopeState's defaults.
  auto s = std::make_unique<ScopeState>();
  s->SampleRate = static_cast<uint32_t>(json["SampleRate"].toInt());
  s->TimeBaseMs = static_cast<float>(json["TimeBaseMs"].toDouble());
  s->DcOffset1 = json["DcOffset1"].toInt();
  s->DcOffset2 = json["DcOffset2"].toInt();
  const QJsonArray ch1 = json["Ch1Samples"].toArray();
  const QJsonArray ch2 = json["Ch2Samples"].toArray();
  // Copies at most WindowLength samples, bounded by the length of channel 1's array. Channel 2 is
  // read at the same indices.
  for (qsizetype i = 0; i < ch1.size() && i < WindowLength; ++i) {
    s->Ch1Samples[static_cast<size_t>(i)] = static_cast<int16_t>(ch1[i].toInt());
    s->Ch2Samples[static_cast<size_t>(i)] = static_cast<int16_t>(ch2[i].toInt());
  }
  return s;
}

QString ReadText(const std::filesystem::path& path) {
  QFile file(Arg(path));
  // An unreadable file gives an empty string, so the comparison with the expected CSV fails.
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// 1102.5 Hz on channel 1 and 2205 Hz on channel 2 with a DC offset, as in the other render tests.
void WriteTones(const std::filesystem::path& path, uint32_t rate, size_t frames) {
  // The period in samples, for example 44100 / 1102.5 = 40. Channel 2 gets half of it, so 2205 Hz.
  const double period = rate / 1102.5;
  WriteStereoWav(path, rate, ToneFrames(frames, {period, 10000, 300}, {period / 2, 5000, -100}));
}

struct MeasureCase {
  const char* label;
  uint32_t rate;
  QStringList options;
};
void PrintTo(const MeasureCase& c, std::ostream* os) {
  *os << c.label;
}

class MeasureEveryFrame : public ::testing::TestWithParam<MeasureCase> {
 protected:
  TempDir dir;
};

TEST_P(MeasureEveryFrame, RowsAreTheMeasurementsOfEachFramesBuffer) {
  const MeasureCase& c = GetParam();
  // c.rate frames is one second. The expected text below covers frames 0 to 9.
  WriteTones(dir.path() / "tone.wav", c.rate, c.rate);  // ten buffers
  QStringList args = c.options;
  args << "--frames"
       << "all"
       << "--measure" << Arg(dir.path() / "m.csv") << "--json" << Arg(dir.path() / "s%d.json")
       << Arg(dir.path() / "tone.wav") << Arg(dir.path() / "f%d.png");
  const ToolRun run = RunRenderTool(args);
  ASSERT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();

  // Built from the header and the rows MeasureRows makes from each frame's own saved state. The
  // file must match it byte for byte.
  std::string expected = MeasureCsvHeader();
  for (uint64_t frame = 0; frame < 10; ++frame) {
    const QJsonObject state = ReadJson(dir.path() / ("s" + std::to_string(frame) + ".json"));
    expected += MeasureRows(MeasureFormat::Csv, frame, MeasureWindows(*StateFrom(state)));
  }
  EXPECT_EQ(ReadText(dir.path() / "m.csv").toStdString(), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, MeasureEveryFrame,
                         ::testing::Values(MeasureCase{"TwoBuffersAt44100", 44100, {}},
                                           MeasureCase{"OneBufferAt22050DcRemoved",
                                                       22050,
                                                       {"--time-base", "3", "--dc-removal",
                                                        "--sync", "none"}}),
                         [](const auto& param) { return std::string(param.param.label); });

TEST(MeasureOneFrame, JsonLinesOnStandardOutput) {
  TempDir dir;
  WriteTones(dir.path() / "tone.wav", 44100, 44100);
  const ToolRun run =
      RunRenderTool({"--frame", "4", "--time-base", "2", "--measure", "-", "--measure-format",
                     "json", Arg(dir.path() / "tone.wav"), Arg(dir.path() / "out.png")});
  ASSERT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();
  // "-" sends the rows to standard output. Each channel gives one JSON line, channel 1 first.
  const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  for (int channel = 1; channel <= 2; ++channel) {
    const QJsonObject row = QJsonDocument::fromJson(lines[channel - 1].toUtf8()).object();
    EXPECT_EQ(row["frame"].toInt(), 4);
    EXPECT_EQ(row["channel"].toInt(), channel);
    // 4410 samples is 100 ms at 44100 Hz.
    EXPECT_EQ(row["samples"].toInt(), 4410);
    // Channel 2's tone is twice channel 1's, so 2205 Hz.
    EXPECT_NEAR(row["peak_hz"].toDouble(), 1102.5 * channel, 0.01);
    EXPECT_NEAR(row["crossing_hz"].toDouble(), 1102.5 * channel, 0.01);
    // The offset, give or take the part period at the buffer's end.
    EXPECT_NEAR(row["mean"].toDouble(), channel == 1 ? 300.0 : -100.0, 20.0);
    EXPECT_FALSE(row["clipped"].toBool());
  }
}

}  // namespace
}  // namespace vscope::testing
