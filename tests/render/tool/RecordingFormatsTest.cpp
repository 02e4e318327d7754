// Real recordings in the formats people have, rendered: each tone shows at its own spectrum
// bin on the channel it belongs to, at the level a 16-bit stereo file of the same tones at the
// capture rate gives, within the resampler's passband error.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <algorithm>
#include <cmath>

#include "ToolRun.h"
#include "support/TestSoundFile.h"
#include "support/TestWav.h"

namespace vscope::testing {
namespace {

// One spectrum bin at both capture rates: 44100 / 4096 = 22050 / 2048 Hz.
constexpr double kBin = 44100.0 / 4096;

// name is the file written in the temp folder and format its sound-file format flags. captureRate
// is the SampleRate the rendered state must report, and options are extra arguments to the tool.
struct FormatCase {
  const char* label;
  const char* name;
  int format;
  int rate;
  std::vector<int> bins;  // the tone of each of the file's channels, in spectrum bins
  QStringList options;
  int captureRate;
  std::array<int, 2> shown;  // the bins channels 1 and 2 must peak at
};
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.label;
}

// Takes the index of the largest magnitude, skipping bin 0, which holds DC. On a tie it takes the
// first.
int Peak(const std::vector<double>& m) {
  return static_cast<int>(std::max_element(m.begin() + 1, m.end()) - m.begin());
}

class RecordingFormat : public ::testing::TestWithParam<FormatCase> {
 protected:
  // options is taken by value, so the caller's list is left unchanged. A failed render is recorded
  // with EXPECT, and the JSON is still read.
  QJsonObject Render(const std::string& file, QStringList options) {
    options << Arg(dir.path() / file) << Arg(dir.path() / (file + ".png")) << "--json"
            << Arg(dir.path() / (file + ".json"));
    const ToolRun run = RunRenderTool(options);
    EXPECT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();
    return ReadJson(dir.path() / (file + ".json"));
  }
  TempDir dir;
};

TEST_P(RecordingFormat, ShowsEachToneAtItsBinAndLevel) {
  const FormatCase& c = GetParam();
  ToneFile tone{
      .format = c.format, .rate = c.rate, .frequency = {}, .amplitude = {}, .seconds = 1.2};
  for (size_t ch = 0; ch < c.bins.size(); ++ch) {
    // A bin becomes a frequency in Hz, for example 100 * 44100 / 4096 ≈ 1076.66 Hz.
    tone.frequency.push_back(c.bins[ch] * kBin);
    // Each channel gets its own level, 0.5, 0.45, 0.40 and so on, so a level check can tell the
    // channels apart.
    tone.amplitude.push_back(0.5 - 0.05 * static_cast<double>(ch));
  }
  ASSERT_TRUE(WriteToneFile(dir.path() / c.name, tone));
  const QJsonObject state = Render(c.name, c.options);
  EXPECT_EQ(state["SampleRate"].toInt(), c.captureRate);

  // The tones the two channels should show, made directly as 16-bit stereo at that rate.
  ToneFile reference{.rate = c.captureRate, .frequency = {}, .amplitude = {}, .seconds = 1.2};
  for (size_t ch = 0; ch < 2; ++ch) {
    // Finds the file channel whose tone sits at the bin display channel ch must show. For
    // SixChannelsThreeAndFive, {150, 250} picks file channels 3 and 5 at amplitudes 0.4 and 0.3.
    // For the mono FLAC, both channels take its one tone.
    const auto it = std::find(c.bins.begin(), c.bins.end(), c.shown[ch]);
    ASSERT_NE(it, c.bins.end());
    const size_t source = static_cast<size_t>(it - c.bins.begin());
    reference.frequency.push_back(tone.frequency[source]);
    reference.amplitude.push_back(tone.amplitude[source]);
  }
  ASSERT_TRUE(WriteToneFile(dir.path() / "reference.wav", reference));
  const QJsonObject expected = Render("reference.wav", {});

  for (const char* key : {"Mag1", "Mag2"}) {
    const std::vector<double> got = Numbers(state[key]);
    const std::vector<double> want = Numbers(expected[key]);
    // key[3] is the digit in "Mag1" or "Mag2", and it picks the bin that channel must show.
    const int bin = c.shown[key[3] == '1' ? 0 : 1];
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(Peak(got), bin) << key;
    // 0.05 dB: the resampler's passband ripple (0.01 dB) and the rounding of both files.
    EXPECT_NEAR(20 * std::log10(got[bin] / want[bin]), 0.0, 0.05) << key;
  }
}

// Every case captures at 44100 Hz except FlacTo22050, which asks for --rate 22050. The bins still
// line up there, because 22050 / 2048 equals kBin. Rf64Swapped's "--channels 2,1" is why its
// channel 1 shows bin 200.
INSTANTIATE_TEST_SUITE_P(Table, RecordingFormat,
                         ::testing::Values(FormatCase{"Flac48kMono",
                                                      "tone.flac",
                                                      SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                                      48000,
                                                      {100},
                                                      {},
                                                      44100,
                                                      {100, 100}},
                                           FormatCase{"Wav24Bit",
                                                      "deep.wav",
                                                      SF_FORMAT_WAV | SF_FORMAT_PCM_24,
                                                      44100,
                                                      {100, 200},
                                                      {},
                                                      44100,
                                                      {100, 200}},
                                           FormatCase{"WavFloat96k",
                                                      "float.wav",
                                                      SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                                      96000,
                                                      {100, 200},
                                                      {},
                                                      44100,
                                                      {100, 200}},
                                           FormatCase{"Wav8Bit11025",
                                                      "low.wav",
                                                      SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
                                                      11025,
                                                      {100, 200},
                                                      {},
                                                      44100,
                                                      {100, 200}},
                                           FormatCase{"SixChannelsThreeAndFive",
                                                      "six.wav",
                                                      SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                      48000,
                                                      {50, 100, 150, 200, 250, 300},
                                                      {"--channels", "3,5"},
                                                      44100,
                                                      {150, 250}},
                                           FormatCase{"Aiff32k",
                                                      "tone.aiff",
                                                      SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
                                                      32000,
                                                      {100, 200},
                                                      {},
                                                      44100,
                                                      {100, 200}},
                                           FormatCase{"FlacTo22050",
                                                      "half.flac",
                                                      SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
                                                      48000,
                                                      {100, 200},
                                                      {"--rate", "22050"},
                                                      22050,
                                                      {100, 200}},
                                           FormatCase{"Rf64Swapped",
                                                      "big.rf64",
                                                      SF_FORMAT_RF64 | SF_FORMAT_PCM_32,
                                                      44100,
                                                      {100, 200},
                                                      {"--channels", "2,1"},
                                                      44100,
                                                      {200, 100}}),
                         [](const auto& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace vscope::testing
