#include "capture/backends/file/AudioFileBackend.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/TestSoundFile.h"
#include "support/TestWav.h"

namespace vscope {
namespace {

using testing::NumberedFrames;
using testing::StereoWav;
using testing::TempDir;
using testing::WavBuilder;
using testing::WavSpec;
using testing::WriteFile;

WAVEFORMATEX Stereo16(uint32_t rate) {
  return {WAVE_FORMAT_PCM, 2, rate, rate * 4, 4, 16, 0};
}

struct Refusal {
  std::string name;
  std::vector<uint8_t> bytes;
  std::string problem;  // the message after "<path>: "
};
void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.name;
}

// A Sun/NeXT audio file of one buffer of 16-bit stereo silence at the given rate.
std::vector<uint8_t> AuFile(uint32_t rate) {
  std::vector<uint8_t> bytes = {'.', 's', 'n', 'd'};
  for (const uint32_t field : {24u, 4410u * 4, 3u, rate, 2u}) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      bytes.push_back(static_cast<uint8_t>(field >> shift));
    }
  }
  bytes.resize(bytes.size() + 4410 * 4);
  return bytes;
}

// What the sample format is no longer matters; a header that contradicts itself or the file
// still does, and so does a file without a single frame.
std::vector<Refusal> Refusals() {
  const std::vector<int16_t> oneBuffer = NumberedFrames(4410);
  const std::vector<uint8_t> good = StereoWav(44100, oneBuffer);
  auto withFmt = [](const WavSpec& spec, uint32_t dataBytes) {
    return WavBuilder().Riff().Fmt(spec).RawData(dataBytes).Bytes();
  };
  std::vector<uint8_t> badAlign = good;
  badAlign[32] = 6;  // block align of a 16-bit stereo frame is 4
  return {
      {"NoChannels", withFmt({.channels = 0}, 8820), "no channels in the fmt chunk"},
      {"RateZero", withFmt({.rate = 0}, 8820), "a sample rate of 0 Hz"},
      {"InconsistentBlockAlign", badAlign, "inconsistent fmt chunk (block align 6, need 4)"},
      {"Garbage", std::vector<uint8_t>(300, 0x5A),
       "not an audio file in a format that can be read"},
      {"CutInFmtChunk", {good.begin(), good.begin() + 30}, "truncated header"},
      {"CutBeforeData", {good.begin(), good.begin() + 36}, "truncated header (no data chunk)"},
      {"NoFmt", WavBuilder().Riff().Chunk("LIST", 4).Bytes(), "truncated header (no fmt chunk)"},
      {"DataBeforeFmt", WavBuilder().Riff().Data(oneBuffer).Fmt({}).Bytes(),
       "data chunk before the fmt chunk"},
      // A chunk claiming almost 4 GiB must end the walk, not wrap it or read past the end.
      {"HugeChunkBeforeFmt",
       WavBuilder().Riff().ChunkHeader("JUNK", 0xFFFFFFF0).Fmt({}).Data(oneBuffer).Bytes(),
       "truncated header (no fmt chunk)"},
      // No audio file has a rate this high; the library would say only that it gave up.
      {"RateBeyondAnyFile", withFmt({.rate = 0x80000000}, 8820),
       "an impossible sample rate of 2147483648 Hz"},
      {"NoFrames", withFmt({}, 0), "holds no audio"},
      // Not a WAV file: the library's own check of the rate gives no reason a user could read.
      {"AuRateBeyondAnyFile", AuFile(0x80000000),
       "its header gives an impossible sample rate or number of channels"},
  };
}

class WavRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(WavRefusal, NamesTheFileAndTheFault) {
  const Refusal& refusal = GetParam();
  const TempDir dir;
  const auto path = (dir.path() / "input.wav").string();
  WriteFile(path, refusal.bytes);
  std::string error;
  EXPECT_EQ(AudioFileBackend::Open(path, {}, error), nullptr);
  EXPECT_EQ(error, path + ": " + refusal.problem);
}

INSTANTIATE_TEST_SUITE_P(Files, WavRefusal, ::testing::ValuesIn(Refusals()),
                         [](const ::testing::TestParamInfo<Refusal>& param) {
                           return param.param.name;
                         });

struct NotAFile {
  const char* label;
  std::function<std::string(const std::filesystem::path& dir)> make;  // returns the path
  std::string problem;  // after "<path>: ", or the whole message when the path is empty
};
void PrintTo(const NotAFile& c, std::ostream* out) {
  *out << c.label;
}

class NotAFileRefusal : public ::testing::TestWithParam<NotAFile> {};

// Refused at once and in plain words; a named pipe must not wait for a writer.
TEST_P(NotAFileRefusal, NamesTheFileAndWhatItIs) {
  const NotAFile& c = GetParam();
  const TempDir dir;
  const std::string path = c.make(dir.path());
  std::string error;
  EXPECT_EQ(CreateAudioFileBackend(path, error), nullptr);
  EXPECT_EQ(error, path.empty() ? c.problem : path + ": " + c.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NotAFileRefusal,
    ::testing::Values(NotAFile{"Missing",
                               [](const auto& d) { return (d / "missing.wav").string(); },
                               "No such file or directory"},
                      NotAFile{"Folder", [](const auto& d) { return d.string(); },
                               "not a regular file (it is a folder)"},
                      NotAFile{"NamedPipe",
                               [](const auto& d) {
                                 const auto path = (d / "pipe.wav").string();
                                 EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
                                 return path;
                               },
                               "not a regular file (it is a named pipe)"},
                      NotAFile{"Socket",
                               [](const auto& d) {
                                 const auto path = (d / "socket.wav").string();
                                 sockaddr_un address{};
                                 address.sun_family = AF_UNIX;
                                 path.copy(address.sun_path, sizeof address.sun_path - 1);
                                 const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                                 EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address),
                                                sizeof address),
                                           0);
                                 close(fd);
                                 return path;
                               },
                               "not a regular file (it is a socket)"},
                      NotAFile{"Device", [](const auto&) { return std::string("/dev/zero"); },
                               "not a regular file (it is a device)"},
                      NotAFile{"Empty",
                               [](const auto& d) {
                                 WriteFile(d / "empty.wav", std::vector<uint8_t>{});
                                 return (d / "empty.wav").string();
                               },
                               "empty file"},
                      NotAFile{"NoName", [](const auto&) { return std::string(); },
                               "no audio file named: the file name is empty"}),
    [](const auto& param) { return std::string(param.param.label); });

struct Accepted {
  std::string name;
  uint32_t rate;
  std::vector<uint8_t> bytes;
  uint64_t frames;
};
void PrintTo(const Accepted& accepted, std::ostream* out) {
  *out << accepted.name;
}

std::vector<Accepted> AcceptedFiles() {
  const std::vector<int16_t> frames = NumberedFrames(4411);
  return {
      {"Rate22050", 22050, StereoWav(22050, NumberedFrames(2205)), 2205},
      {"Rate44100", 44100, StereoWav(44100, frames), 4411},
      {"Extensible", 44100, WavBuilder().Riff().Fmt({.tag = 0xFFFE}).Data(frames).Bytes(), 4411},
      // Odd-sized chunks are padded; the walk has to step over the pad byte.
      {"OddChunkBeforeData", 44100,
       WavBuilder().Riff().Chunk("LIST", 7).Fmt({}).Chunk("JUNK", 3).Data(frames).Bytes(), 4411},
      // A writer that never fixed the size: the file's length counts.
      {"StreamedSize", 44100, WavBuilder().Riff().Fmt({}).Data(frames, 0xFFFFFFFF).Bytes(), 4411},
      // A size that overstates the file is cut to what the file holds.
      {"OverstatedSize", 44100, WavBuilder().Riff().Fmt({}).Data(frames, 90000).Bytes(), 4411},
      // A trailing odd byte is no frame.
      {"HalfFrameAtEnd", 44100,
       [&] {
         auto bytes = StereoWav(44100, frames);
         bytes.push_back(7);
         return bytes;
       }(),
       4411},
  };
}

class WavAccepted : public ::testing::TestWithParam<Accepted> {};

TEST_P(WavAccepted, OffersOneDeviceAtTheFilesRate) {
  const Accepted& file = GetParam();
  const TempDir dir;
  const auto path = (dir.path() / "tone.wav").string();
  WriteFile(path, file.bytes);
  std::string error = "stale";
  const auto backend = AudioFileBackend::Open(path, {}, error);
  ASSERT_NE(backend, nullptr) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(backend->SampleRate(), file.rate);
  // Fewer than two buffers: silence to the end of the second.
  EXPECT_EQ(backend->Frames(), std::max<uint64_t>(file.frames, file.rate / 5));
  EXPECT_EQ(backend->WholeBuffers(), 2u);

  const auto devices = backend->ListDevices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(DeviceName(devices[0]), "tone.wav");
  EXPECT_EQ(devices[0].dwFormats, file.rate == 44100 ? WAVE_FORMAT_4S16 : WAVE_FORMAT_2S16);

  std::unique_ptr<FrameSource> source;
  ASSERT_EQ(backend->OpenSource(0, Stereo16(file.rate), source), MMSYSERR_NOERROR);
  std::vector<int16_t> got(8);
  ASSERT_EQ(source->Read(got.data(), 4).frames, 4u);
  EXPECT_EQ(got, std::vector<int16_t>(NumberedFrames(4)));
}

INSTANTIATE_TEST_SUITE_P(Files, WavAccepted, ::testing::ValuesIn(AcceptedFiles()),
                         [](const ::testing::TestParamInfo<Accepted>& param) {
                           return param.param.name;
                         });

TEST(AudioFileBackend, DeviceNameIsTheFileNameCutTo31BytesOnACharacterBoundary) {
  const TempDir dir;
  // 30 ASCII bytes, then a two-byte character that would straddle the cut.
  const std::string name = std::string(30, 'a') + "\xC3\xA9" + ".wav";
  const auto path = (dir.path() / name).string();
  WriteFile(path, StereoWav(22050, NumberedFrames(2205)));
  std::string error;
  const auto backend = AudioFileBackend::Open(path, {}, error);
  ASSERT_NE(backend, nullptr) << error;
  const auto devices = backend->ListDevices();
  EXPECT_EQ(DeviceName(devices[0]), std::string(30, 'a'));
  EXPECT_EQ(devices[0].szPname[31], '\0');
}

TEST(AudioFileBackend, OpensOnlyDeviceZeroAtTheFilesOwnFormat) {
  const TempDir dir;
  const auto path = (dir.path() / "a.wav").string();
  WriteFile(path, StereoWav(22050, NumberedFrames(2205)));
  std::string error;
  const auto backend = AudioFileBackend::Open(path, {}, error);
  ASSERT_NE(backend, nullptr) << error;
  std::unique_ptr<FrameSource> source;
  EXPECT_EQ(backend->OpenSource(1, Stereo16(22050), source), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(backend->OpenSource(0, Stereo16(44100), source), WAVERR_BADFORMAT);
  WAVEFORMATEX mono = Stereo16(22050);
  mono.nChannels = 1;
  mono.nBlockAlign = 2;
  EXPECT_EQ(backend->OpenSource(0, mono, source), WAVERR_BADFORMAT);
  EXPECT_EQ(source, nullptr);

  std::filesystem::remove(path);
  EXPECT_EQ(backend->OpenSource(0, Stereo16(22050), source), MMSYSERR_NODRIVER);
  EXPECT_EQ(source, nullptr);
}

// Two and a half buffers at 22050 Hz, read one buffer per step as the stepped renderer does:
// buffer k is frames [k*n, (k+1)*n), and the read past the end continues from frame 0.
TEST(AudioFileBackend, StepsBufferByBufferAndLoopsAtTheEnd) {
  const TempDir dir;
  const auto path = (dir.path() / "steps.wav").string();
  constexpr size_t kFrames = 5512;
  constexpr size_t kBuffer = 2205;
  WriteFile(path, StereoWav(22050, NumberedFrames(kFrames)));
  std::string error;
  const auto backend = AudioFileBackend::Open(path, {}, error);
  ASSERT_NE(backend, nullptr) << error;
  EXPECT_EQ(backend->BufferFrames(), kBuffer);
  EXPECT_EQ(backend->WholeBuffers(), 2u);

  std::unique_ptr<FrameSource> source;
  ASSERT_EQ(backend->OpenSource(0, Stereo16(22050), source), MMSYSERR_NOERROR);
  const std::vector<int16_t> all = NumberedFrames(kFrames);
  std::vector<int16_t> buffer(2 * kBuffer);
  size_t position = 0;
  for (int step = 0; step < 7; ++step) {
    const auto result = source->Read(buffer.data(), kBuffer);
    ASSERT_EQ(result.frames, kBuffer) << "step " << step;
    ASSERT_FALSE(result.failed);
    for (size_t i = 0; i < kBuffer; ++i, position = (position + 1) % kFrames) {
      ASSERT_EQ(buffer[2 * i], all[2 * position]) << "step " << step << " frame " << i;
      ASSERT_EQ(buffer[2 * i + 1], all[2 * position + 1]) << "step " << step << " frame " << i;
    }
  }
}

// A file cut short while it plays ends where it now ends: what is left of it plays, then it
// starts again from its first frame, without stale data and without a failure.
TEST(AudioFileBackend, AFileCutShortWhilePlayingLoopsAtItsNewEnd) {
  const TempDir dir;
  const auto path = (dir.path() / "shrinks.wav").string();
  const std::vector<int16_t> all = NumberedFrames(22050);
  WriteFile(path, StereoWav(22050, all));
  std::string error;
  const auto backend = AudioFileBackend::Open(path, {}, error);
  ASSERT_NE(backend, nullptr) << error;
  std::unique_ptr<FrameSource> source;
  ASSERT_EQ(backend->OpenSource(0, Stereo16(22050), source), MMSYSERR_NOERROR);
  std::vector<int16_t> buffer(size_t{2} * 2205);
  ASSERT_EQ(source->Read(buffer.data(), 2205).frames, 2205u);
  constexpr size_t kLeft = 5000;
  std::filesystem::resize_file(path, 44 + 4 * kLeft);

  for (size_t step = 1; step < 4; ++step) {
    const FrameSource::ReadResult result = source->Read(buffer.data(), 2205);
    ASSERT_FALSE(result.failed);
    ASSERT_EQ(result.frames, 2205u);
    for (size_t i = 0; i < 2205; ++i) {
      const size_t position = (step * 2205 + i) % kLeft;
      ASSERT_EQ(buffer[2 * i], all[2 * position]) << "step " << step << " frame " << i;
    }
  }
  EXPECT_EQ(backend->Frames(), kLeft);
}

// Rising zero crossings of channel 1 in one 100 ms buffer read from a fresh source: about a
// tenth of the tone's frequency in hertz.
int RisingCrossings(AudioBackend& backend) {
  std::unique_ptr<FrameSource> source;
  if (backend.OpenSource(0, Stereo16(44100), source) != MMSYSERR_NOERROR) {
    return -1;
  }
  std::vector<int16_t> buffer(2 * 4410);
  if (source->Read(buffer.data(), 4410).frames != 4410) {
    return -1;
  }
  int crossings = 0;
  for (size_t i = 1; i < 4410; ++i) {
    crossings += buffer[2 * (i - 1)] < 0 && buffer[2 * i] >= 0 ? 1 : 0;
  }
  return crossings;
}

// A file replaced while the program runs is read afresh at the next START: a recording at
// another rate still plays at the right speed, and one that can no longer be read is refused.
TEST(AudioFileBackend, ReadsTheFileAgainAtEveryStart) {
  const TempDir dir;
  const auto path = dir.path() / "take.wav";
  using testing::ToneFile;
  ASSERT_TRUE(
      testing::WriteToneFile(path, ToneFile{.frequency = {1000, 1000}, .amplitude = {0.5, 0.5}}));
  std::string error;
  const auto backend = AudioFileBackend::Open(path.string(), {}, error);
  ASSERT_NE(backend, nullptr) << error;
  EXPECT_NEAR(RisingCrossings(*backend), 100, 1);

  const auto replaced = dir.path() / "new.flac";
  ASSERT_TRUE(testing::WriteToneFile(replaced, ToneFile{.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                                        .rate = 22050,
                                                        .frequency = {1000},
                                                        .amplitude = {0.5}}));
  std::filesystem::rename(replaced, path);
  EXPECT_EQ(backend->SampleRate(), 44100u);
  EXPECT_NEAR(RisingCrossings(*backend), 100, 1);

  WriteFile(path, std::vector<uint8_t>(300, 0x5A));
  std::unique_ptr<FrameSource> source;
  EXPECT_EQ(backend->OpenSource(0, Stereo16(44100), source), MMSYSERR_NODRIVER);
}

}  // namespace
}  // namespace vscope
