// Files of any sample format, channel count and rate made into 16-bit stereo captures.

#include "capture/backends/file/CaptureConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "support/TestSoundFile.h"
#include "support/TestWav.h"

namespace vscope {
namespace {

using testing::TempDir;

constexpr size_t kBuffer = 4410;

// Writes a mono file of the samples at 44100 Hz, padded with silence to one whole buffer.
template <typename Sample>
void WriteMono(const std::filesystem::path& path, int format, std::vector<Sample> samples) {
  samples.resize(kBuffer);
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  if constexpr (std::is_same_v<Sample, int>) {
    sf_writef_int(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  } else {
    sf_writef_double(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  }
  sf_close(file);
}

// Everything up to the end of the capture, read in steps of one 100 ms buffer.
std::vector<int16_t> ReadAll(ConvertedAudio& audio) {
  const size_t step = audio.Plan().bufferFrames;
  std::vector<int16_t> samples;
  for (size_t got = step; got == step;) {
    samples.resize(samples.size() + 2 * step);
    got = audio.Read(samples.data() + samples.size() - 2 * step, step);
    samples.resize(samples.size() - 2 * (step - got));
  }
  return samples;
}

std::vector<int16_t> Channel(const std::vector<int16_t>& stereo, size_t channel, size_t count) {
  std::vector<int16_t> one;
  for (size_t i = 0; i < count; ++i) {
    one.push_back(stereo[2 * i + channel]);
  }
  return one;
}

// Nearest 16-bit value, ties to even, clipped; a mono file on both channels.
TEST(CaptureConversion, RoundsToNearestAndClipsWithoutDither) {
  const TempDir dir;
  const auto deep = dir.path() / "24bit.wav";
  // 24-bit samples, written as the library's 32-bit integers: one 16-bit step is 256.
  WriteMono<int>(deep, SF_FORMAT_WAV | SF_FORMAT_PCM_24,
                 {0, 128 << 8, 129 << 8, 384 << 8, 640 << 8, -128 << 8, -384 << 8, 0x7FFFFF << 8,
                  std::numeric_limits<int>::min()});
  const auto floats = dir.path() / "float.wav";
  const double step = 1.0 / 32768;
  WriteMono<double>(
      floats, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
      {0.5 * step, 1.5 * step, -2.5 * step, 1.0, -1.0, 1.5, -1.5,
       std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()});
  const std::vector<std::pair<std::filesystem::path, std::vector<int16_t>>> cases = {
      {deep, {0, 0, 1, 2, 2, 0, -2, 32767, -32768}},
      {floats, {0, 2, -2, 32767, -32768, 32767, -32768, 0, 32767}},
  };
  for (const auto& [path, expected] : cases) {
    std::string why;
    const auto audio = OpenConvertedAudio(path.string(), {}, why);
    ASSERT_NE(audio, nullptr) << why;
    EXPECT_FALSE(audio->Plan().passThrough);
    EXPECT_EQ(audio->Plan().outRate, 44100u);
    const std::vector<int16_t> stereo = ReadAll(*audio);
    ASSERT_EQ(stereo.size(), 2 * kBuffer);
    EXPECT_EQ(Channel(stereo, 0, expected.size()), expected) << path;
    EXPECT_EQ(Channel(stereo, 1, expected.size()), expected) << path;
  }
}

// Six channels, each sample telling its frame and channel: the chosen two come out, in order.
TEST(CaptureConversion, TakesTheChosenChannels) {
  const TempDir dir;
  const auto path = dir.path() / "six.wav";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 6;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  std::vector<int16_t> samples(6 * kBuffer);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<int16_t>((i / 6) % 1000 * 10 + i % 6);
  }
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_writef_short(file, samples.data(), kBuffer);
  sf_close(file);

  struct Case {
    std::optional<std::array<uint32_t, 2>> channels;
    std::array<int16_t, 2> firstFrame;
    std::array<int16_t, 2> lastFrame;
  };
  const int16_t last = (kBuffer - 1) % 1000 * 10;
  for (const Case& c : {Case{std::nullopt, {0, 1}, {last, int16_t(last + 1)}},
                        Case{{{3, 5}}, {2, 4}, {int16_t(last + 2), int16_t(last + 4)}},
                        Case{{{6, 6}}, {5, 5}, {int16_t(last + 5), int16_t(last + 5)}}}) {
    std::string why;
    const auto audio = OpenConvertedAudio(path.string(), {.channels = c.channels}, why);
    ASSERT_NE(audio, nullptr) << why;
    const std::vector<int16_t> stereo = ReadAll(*audio);
    ASSERT_EQ(stereo.size(), 2 * kBuffer);
    EXPECT_EQ(stereo[0], c.firstFrame[0]);
    EXPECT_EQ(stereo[1], c.firstFrame[1]);
    EXPECT_EQ(stereo[2 * kBuffer - 2], c.lastFrame[0]);
    EXPECT_EQ(stereo[2 * kBuffer - 1], c.lastFrame[1]);
  }
  std::string why;
  EXPECT_EQ(OpenConvertedAudio(path.string(), {.channels = {{3, 7}}}, why), nullptr);
  EXPECT_EQ(why, "channel 7 was chosen, but the file has 6 channels");
}

struct RateCase {
  int fileRate;
  uint32_t choice;  // 0: the default
  uint32_t captureRate;
  bool resampled;
};
void PrintTo(const RateCase& c, std::ostream* os) {
  *os << c.fileRate << " Hz to " << c.captureRate;
}

class RateConversion : public ::testing::TestWithParam<RateCase> {};

// The capture lasts as long as the file, reads out to its last frame and the same again after
// a rewind, and a 1 kHz tone keeps its level within the resampler's passband error.
TEST_P(RateConversion, KeepsDurationAndLevel) {
  const RateCase& c = GetParam();
  const TempDir dir;
  const auto path = dir.path() / "tone.flac";
  const testing::ToneFile tone{.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
                               .rate = c.fileRate,
                               .frequency = {1000, 1000},
                               .amplitude = {0.5, 0.25},
                               .seconds = 1.0};
  ASSERT_TRUE(testing::WriteToneFile(path, tone));
  std::string why;
  const auto audio =
      OpenConvertedAudio(path.string(), {.rate = c.choice, .channels = std::nullopt}, why);
  ASSERT_NE(audio, nullptr) << why;
  const ConversionPlan& plan = audio->Plan();
  EXPECT_EQ(plan.outRate, c.captureRate);
  EXPECT_EQ(plan.inRate != plan.outRate, c.resampled);

  const std::vector<int16_t> first = ReadAll(*audio);
  const size_t frames = c.captureRate;
  ASSERT_EQ(first.size(), 2 * frames);
  EXPECT_EQ(audio->Frames(), frames);
  int16_t past[2] = {7, 7};
  EXPECT_EQ(audio->Read(past, 1), 0u);
  EXPECT_FALSE(audio->Failed());
  ASSERT_TRUE(audio->Rewind());
  EXPECT_EQ(ReadAll(*audio), first);

  // The same tone made at the capture rate: sample for sample within a few steps, away from
  // the edges, where the resampler sees the file's silence around it.
  const std::vector<double> exact = testing::ToneSamples(tone, static_cast<int>(c.captureRate));
  double worst = 0;
  for (size_t i = frames / 10; i < frames * 9 / 10; ++i) {
    for (size_t ch = 0; ch < 2; ++ch) {
      worst = std::max(worst, std::abs(first[2 * i + ch] - exact[2 * i + ch] * 32768));
    }
  }
  // 0.01 dB of passband ripple on a tone of 16384 is under 19 steps.
  EXPECT_LT(worst, 20) << "largest difference from the exact tone, in 16-bit steps";
}

INSTANTIATE_TEST_SUITE_P(
    Table, RateConversion,
    ::testing::Values(RateCase{48000, 0, 44100, true}, RateCase{96000, 0, 44100, true},
                      RateCase{8000, 0, 44100, true}, RateCase{11025, 22050, 22050, true},
                      RateCase{22050, 0, 22050, false}, RateCase{22050, 44100, 44100, true},
                      RateCase{44100, 22050, 22050, true}, RateCase{44100, 0, 44100, false}));

}  // namespace
}  // namespace vscope
