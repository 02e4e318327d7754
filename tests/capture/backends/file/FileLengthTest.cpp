// The file device's length is what the file really holds: a compressed file whose header says
// nothing or too much about its length, or that was cut short, or that changes while it plays,
// plays to its real end and loops there, and that length is learnt by playing, never by
// decoding the file before it plays; a sound shorter than one buffer becomes one buffer, the
// rest of it silence.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "capture/backends/file/AudioFileBackend.h"
#include "capture/backends/file/SoundFile.h"
#include "support/TestSoundFile.h"
#include "support/TestWav.h"

namespace vscope {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr uint32_t kRate = 44100;
constexpr size_t kBuffer = 4410;
constexpr uint32_t kSeconds = 6;

WAVEFORMATEX Stereo16() {
  return {WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
}

std::unique_ptr<FrameSource> OpenSource(AudioFileBackend& backend) {
  std::unique_ptr<FrameSource> source;
  EXPECT_EQ(backend.OpenSource(0, Stereo16(), source), MMSYSERR_NOERROR);
  return source;
}

// `frames` frames from the source, in reads of one buffer at most.
std::vector<int16_t> ReadFrames(FrameSource& source, size_t frames) {
  std::vector<int16_t> samples(2 * frames);
  for (size_t done = 0; done < frames;) {
    const size_t step = std::min(kBuffer, frames - done);
    const FrameSource::ReadResult result = source.Read(samples.data() + 2 * done, step);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(result.frames, step);
    if (result.failed || result.frames != step) {
      return {};
    }
    done += step;
  }
  return samples;
}

struct LengthCase {
  const char* label;
  int format;
  std::function<bool(const fs::path&)> damage;
  bool whole;  // the damage left all of the audio in the file
};
void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << c.label;
}

class UntrustedLength : public ::testing::TestWithParam<LengthCase> {};

// Six seconds written (an Ogg page holds about one); what the device offers is what decoding
// gives, and after its last real frame the first comes again, without a failure.
TEST_P(UntrustedLength, PlaysToTheRealEndAndLoopsThere) {
  const LengthCase& c = GetParam();
  const TempDir dir;
  const fs::path path = dir.path() / "take";
  if (!testing::WriteToneFile(path, testing::ToneFile{.format = c.format,
                                                      .rate = kRate,
                                                      .frequency = {1000, 440},
                                                      .amplitude = {0.5, 0.3},
                                                      .seconds = kSeconds})) {
    GTEST_SKIP() << "the sound file library cannot write this format here";
  }
  ASSERT_TRUE(c.damage(path));
  const uint64_t real = testing::DecodedFrames(path);
  if (c.whole) {
    EXPECT_EQ(real, kSeconds * kRate);
  } else {
    EXPECT_LT(real, kSeconds * kRate);
  }
  ASSERT_GT(real, kBuffer);

  std::string error;
  const auto backend = AudioFileBackend::Open(path.string(), {}, error);
  ASSERT_NE(backend, nullptr) << error;
  EXPECT_EQ(backend->Frames(), std::nullopt) << "the file was decoded to its end before playing";

  const std::unique_ptr<FrameSource> source = OpenSource(*backend);
  ASSERT_NE(source, nullptr);
  const std::vector<int16_t> all = ReadFrames(*source, real);
  ASSERT_EQ(all.size(), 2 * real);
  const std::vector<int16_t> again = ReadFrames(*source, kBuffer);
  ASSERT_EQ(again.size(), 2 * kBuffer);
  EXPECT_TRUE(std::equal(again.begin(), again.end(), all.begin()))
      << "the frame after the last real one is not the first";
  EXPECT_EQ(backend->Frames(), real);
  EXPECT_EQ(backend->WholeBuffers(), real / kBuffer);

  // A render asking for a frame decodes only as far as that frame, on a backend of its own.
  const auto asked = AudioFileBackend::Open(path.string(), {}, error);
  ASSERT_NE(asked, nullptr) << error;
  EXPECT_TRUE(asked->HoldsWholeBuffers(real / kBuffer));
  EXPECT_EQ(asked->Frames(), std::nullopt);
  EXPECT_FALSE(asked->HoldsWholeBuffers(real / kBuffer + 1));
  EXPECT_EQ(asked->Frames(), real);
}

bool SetTotal(const fs::path& path, uint64_t total) {
  return testing::SetFlacTotalSamples(path, total);
}
bool Cut(const fs::path& path) {
  testing::CutFile(path, 0.6);
  return true;
}

INSTANTIATE_TEST_SUITE_P(
    Files, UntrustedLength,
    ::testing::Values(
        // An encoder writing to a pipe cannot go back to write the length.
        LengthCase{"FlacLengthUnknown", SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                   [](const fs::path& p) { return SetTotal(p, 0); }, true},
        LengthCase{"FlacLengthBeyondTheFile", SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                   [](const fs::path& p) { return SetTotal(p, (uint64_t{1} << 36) - 1); }, true},
        LengthCase{"FlacCutShort", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, Cut, false},
        LengthCase{"FlacCutShortLengthUnknown", SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
                   [](const fs::path& p) { return SetTotal(p, 0) && Cut(p); }, false},
        LengthCase{"OggCutShort", SF_FORMAT_OGG | SF_FORMAT_VORBIS, Cut, false},
        LengthCase{"Mp3CutShort", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, Cut, false}),
    [](const auto& param) { return std::string(param.param.label); });

struct ShortCase {
  const char* label;
  std::vector<uint8_t> bytes;
  size_t frames;  // the file's frames; the first of them are NumberedFrames
};
void PrintTo(const ShortCase& c, std::ostream* os) {
  *os << c.label;
}

class ShortSound : public ::testing::TestWithParam<ShortCase> {};

// A click shorter than one buffer: its frames, then silence to the end of the buffer, and that
// one buffer again and again, offered as two whole buffers of the loop.
TEST_P(ShortSound, BecomesOneBufferOfSoundThenSilenceThatLoops) {
  const ShortCase& c = GetParam();
  const TempDir dir;
  const fs::path path = dir.path() / "click.wav";
  testing::WriteFile(path, c.bytes);
  std::string error;
  const auto backend = AudioFileBackend::Open(path.string(), {}, error);
  ASSERT_NE(backend, nullptr) << error;
  EXPECT_EQ(backend->Frames(), 2 * kBuffer);
  EXPECT_EQ(backend->WholeBuffers(), 2u);

  std::vector<int16_t> expected = testing::NumberedFrames(c.frames);
  expected.resize(2 * kBuffer, 0);
  const std::unique_ptr<FrameSource> source = OpenSource(*backend);
  ASSERT_NE(source, nullptr);
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(ReadFrames(*source, kBuffer), expected) << "pass " << pass;
  }
  // Read across the loop in steps that do not divide the buffer.
  std::vector<int16_t> odd;
  for (int step = 0; step < 4; ++step) {
    const std::vector<int16_t> part = ReadFrames(*source, 3001);
    odd.insert(odd.end(), part.begin(), part.end());
  }
  for (size_t i = 0; i < odd.size(); ++i) {
    ASSERT_EQ(odd[i], expected[i % expected.size()]) << "sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShortSound,
    ::testing::Values(
        // 67 ms, as a desktop's volume click.
        ShortCase{"Click67ms", testing::StereoWav(kRate, testing::NumberedFrames(2955)), 2955},
        ShortCase{"OneFrameShortOfABuffer",
                  testing::StereoWav(kRate, testing::NumberedFrames(kBuffer - 1)), kBuffer - 1},
        ShortCase{"OneFrame", testing::StereoWav(kRate, testing::NumberedFrames(1)), 1},
        // Claims a full buffer, but the file ends before it.
        ShortCase{"DataCutShort",
                  testing::WavBuilder()
                      .Riff()
                      .Fmt({})
                      .Data(testing::NumberedFrames(4000), int64_t{kBuffer} * 4)
                      .Bytes(),
                  4000}),
    [](const auto& param) { return std::string(param.param.label); });

// Converted sounds shorter than a buffer: a 48 kHz FLAC of 67 ms comes out as 44100 Hz sound
// for its duration, and silence after the resampler's last echo of it.
TEST(ShortSoundConverted, IsSoundThenSilence) {
  const TempDir dir;
  const fs::path path = dir.path() / "click.flac";
  ASSERT_TRUE(
      testing::WriteToneFile(path, testing::ToneFile{.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                                     .rate = 48000,
                                                     .frequency = {1000},
                                                     .amplitude = {0.5},
                                                     .seconds = 0.067}));
  std::string error;
  const auto backend = AudioFileBackend::Open(path.string(), {}, error);
  ASSERT_NE(backend, nullptr) << error;
  EXPECT_EQ(backend->Frames(), std::nullopt);
  EXPECT_TRUE(backend->HoldsWholeBuffers(2));
  EXPECT_FALSE(backend->HoldsWholeBuffers(3));
  EXPECT_EQ(backend->Frames(), 2 * kBuffer);
  const std::unique_ptr<FrameSource> source = OpenSource(*backend);
  ASSERT_NE(source, nullptr);
  const std::vector<int16_t> first = ReadFrames(*source, kBuffer);
  ASSERT_EQ(first.size(), 2 * kBuffer);
  const size_t sound = 2955;  // 67 ms at 44100 Hz
  int16_t loudest = 0;
  for (size_t i = 100; i < sound - 100; ++i) {
    loudest = std::max(loudest, first[2 * i]);
  }
  EXPECT_GT(loudest, 16000);
  for (size_t i = sound + 200; i < kBuffer; ++i) {
    ASSERT_EQ(first[2 * i], 0) << "frame " << i;
    ASSERT_EQ(first[2 * i + 1], 0) << "frame " << i;
  }
  EXPECT_EQ(ReadFrames(*source, kBuffer), first);
}

struct ChangeCase {
  const char* label;
  // What becomes of the file after its first two seconds have played; returns where the file
  // opened then is now, or nothing when it was emptied.
  std::function<std::optional<fs::path>(const fs::path& path, const fs::path& whole)> change;
};
void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.label;
}

constexpr uint64_t kPlayed = 2 * kRate;

bool WriteTake(const fs::path& path, double seconds) {
  return testing::WriteToneFile(path, {.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                       .rate = kRate,
                                       .frequency = {1000, 440},
                                       .amplitude = {0.5, 0.3},
                                       .seconds = seconds});
}

class ChangedWhilePlaying : public ::testing::TestWithParam<ChangeCase> {};

// The file playing is the one opened at START: whatever becomes of its name or its bytes, the
// source plays what that file still decodes to, learns that length and loops there, without a
// failure; an emptied file fails the source rather than looping on nothing.
TEST_P(ChangedWhilePlaying, PlaysWhatTheFileHoldsAndLearnsThatLength) {
  const ChangeCase& c = GetParam();
  const TempDir dir;
  const fs::path path = dir.path() / "take.flac";
  const fs::path whole = dir.path() / "whole.flac";
  ASSERT_TRUE(WriteTake(whole, kSeconds));
  // A recorder still writing: the first half of its bytes so far.
  fs::copy_file(whole, path);
  testing::CutFile(path, 0.5);
  std::string error;
  const auto backend = AudioFileBackend::Open(path.string(), {}, error);
  ASSERT_NE(backend, nullptr) << error;
  const std::unique_ptr<FrameSource> source = OpenSource(*backend);
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(ReadFrames(*source, kPlayed).size(), 2 * kPlayed);
  const std::optional<fs::path> playing = c.change(path, whole);

  std::vector<int16_t> buffer(2 * kBuffer);
  bool failed = false;
  for (int k = 0; k < 200 && !failed && !backend->Frames(); ++k) {
    failed = source->Read(buffer.data(), kBuffer).failed;
  }
  if (!playing) {
    EXPECT_TRUE(failed || source->Read(buffer.data(), kBuffer).failed);
    return;
  }
  EXPECT_FALSE(failed);
  EXPECT_EQ(backend->Frames(), testing::DecodedFrames(*playing));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChangedWhilePlaying,
    ::testing::Values(ChangeCase{"Grown",
                                 [](const fs::path& p,
                                    const fs::path& whole) -> std::optional<fs::path> {
                                   fs::copy_file(whole, p, fs::copy_options::overwrite_existing);
                                   return p;
                                 }},
                      ChangeCase{"CutShorter",
                                 [](const fs::path& p, const fs::path&) -> std::optional<fs::path> {
                                   testing::CutFile(p, 0.8);
                                   return p;
                                 }},
                      // Another recording renamed over the name: the open file plays on.
                      ChangeCase{
                          "Replaced",
                          [](const fs::path& p, const fs::path& whole) -> std::optional<fs::path> {
                            const fs::path kept = whole.parent_path() / "kept.flac";
                            const fs::path other = whole.parent_path() / "other.flac";
                            fs::create_hard_link(p, kept);
                            if (!WriteTake(other, 1)) {
                              return std::nullopt;
                            }
                            fs::rename(other, p);
                            return kept;
                          }},
                      ChangeCase{"Emptied",
                                 [](const fs::path& p, const fs::path&) -> std::optional<fs::path> {
                                   fs::resize_file(p, 0);
                                   return std::nullopt;
                                 }}),
    [](const auto& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace vscope
