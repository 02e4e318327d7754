/*
 * Feeds WavFileBackend::Open files written into a temporary directory, then checks which files it
 * refuses, the message it gives for each, and how the backends it accepts behave. Refusals() and
 * AcceptedFiles() build the byte images with the shared WAV builder, and the parameterised suites
 * write each image to a file before opening it. An accepted file must yield one device named after
 * the file, a rate equal to the file's own, and a source whose reads start at frame 0. That source
 * must advance one 100 ms buffer at a time, wrap at the end, and fail once the file shrinks
 * beneath it.
 */
#include "capture/backends/file/WavFileBackend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TestWav.h"

namespace vscope {
namespace {

using testing::NumberedFrames;
using testing::StereoWav;
using testing::TempDir;
using testing::WavBuilder;
using testing::WavSpec;
using testing::WriteFile;

// Suffix shared by every format refusal. The text before it names each property at fault, joined
// by commas when there are several.
constexpr char kNeed[] = "; need 16-bit PCM stereo at 22050 or 44100 Hz";

// Builds the format the backend expects for a rate: two channels of 16 bits make a 4-byte frame,
// so 44100 Hz averages 176400 bytes a second.
WAVEFORMATEX Stereo16(uint32_t rate) {
  return {WAVE_FORMAT_PCM, 2, rate, rate * 4, 4, 16, 0};
}

// One file the backend must refuse and the message it must give; the name also names the
// instantiated test.
struct Refusal {
  std::string name;
  std::vector<uint8_t> bytes;
  std::string problem;  // the message after "<path>: "
};
// Lets a failing case be reported by its name instead of its bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.name;
}

// Each bad-format file carries one 100 ms buffer in its own format, so the format alone is at
// fault. For example, 4410 frames of 8-bit stereo or of 16-bit mono are 8820 bytes, 4800 stereo
// frames at 48000 Hz are 19200, and 32-bit float stereo is 35280. The truncation cases cut a valid
// 44100 Hz file inside the 12-byte RIFF header, inside the fmt chunk, and at byte 36, just after
// it.
std::vector<Refusal> Refusals() {
  // One buffer at 44100 Hz is 4410 frames, the fewest an accepted file may hold.
  const std::vector<int16_t> oneBuffer = NumberedFrames(4410);
  const std::vector<uint8_t> good = StereoWav(44100, oneBuffer);
  // Varies the fmt chunk through spec, with fields not named keeping their defaults, and gives the
  // data size in bytes.
  auto withFmt = [](const WavSpec& spec, uint32_t dataBytes) {
    return WavBuilder().Riff().Fmt(spec).RawData(dataBytes).Bytes();
  };
  return {
      {"EightBit", withFmt({.bits = 8}, 8820), std::string("8-bit PCM") + kNeed},
      {"Mono", withFmt({.channels = 1}, 8820), std::string("mono") + kNeed},
      {"Rate48000", withFmt({.rate = 48000}, 19200), std::string("48000 Hz") + kNeed},
      {"Float", withFmt({.tag = 3, .bits = 32}, 35280), std::string("32-bit float") + kNeed},
      {"ExtensibleFloat", withFmt({.tag = 0xFFFE, .bits = 32, .subTag = 3}, 35280),
       std::string("32-bit float") + kNeed},
      {"EverythingWrong", withFmt({.channels = 1, .rate = 8000, .bits = 8}, 800),
       std::string("8-bit PCM, mono, 8000 Hz") + kNeed},
      {"MuLaw", withFmt({.tag = 7, .bits = 8}, 8820), std::string("mu-law") + kNeed},
      {"Empty", {}, "empty file"},
      {"Garbage", std::vector<uint8_t>(300, 0x5A), "not a WAV file"},
      {"CutInRiffHeader", {good.begin(), good.begin() + 10}, "truncated header"},
      {"CutInFmtChunk", {good.begin(), good.begin() + 30}, "truncated header"},
      {"CutBeforeData", {good.begin(), good.begin() + 36}, "truncated header (no data chunk)"},
      {"NoFmt", WavBuilder().Riff().Chunk("LIST", 4).Bytes(), "truncated header (no fmt chunk)"},
      {"DataBeforeFmt", WavBuilder().Riff().Data(oneBuffer).Fmt({}).Bytes(),
       "data chunk before the fmt chunk"},
      // A chunk claiming almost 4 GiB must end the walk, not wrap it or read past the end.
      {"HugeChunkBeforeFmt",
       WavBuilder().Riff().ChunkHeader("JUNK", 0xFFFFFFF0).Fmt({}).Data(oneBuffer).Bytes(),
       "truncated header (no fmt chunk)"},
      {"OneFrameShort", StereoWav(44100, NumberedFrames(4409)),
       "too short: 4409 frames, less than one 100 ms buffer (4410 frames)"},
      {"OneFrameShort22k", StereoWav(22050, NumberedFrames(2204)),
       "too short: 2204 frames, less than one 100 ms buffer (2205 frames)"},
      // Claims a full buffer, but the file ends before it.
      {"DataCutShort",
       WavBuilder().Riff().Fmt({}).Data(NumberedFrames(4000), int64_t{4410} * 4).Bytes(),
       "too short: 4000 frames, less than one 100 ms buffer (4410 frames)"},
  };
}

class WavRefusal : public ::testing::TestWithParam<Refusal> {};

// Open must return null and set error to the path, a colon and a space, then the problem text.
TEST_P(WavRefusal, NamesTheFileAndTheFault) {
  const Refusal& refusal = GetParam();
  const TempDir dir;
  const auto path = (dir.path() / "input.wav").string();
  WriteFile(path, refusal.bytes);
  std::string error;
  EXPECT_EQ(WavFileBackend::Open(path, error), nullptr);
  EXPECT_EQ(error, path + ": " + refusal.problem);
}

// The last argument names each instantiated test after the case's name field, so a failure reads
// as Files/WavRefusal.NamesTheFileAndTheFault/Mono.
INSTANTIATE_TEST_SUITE_P(Files, WavRefusal, ::testing::ValuesIn(Refusals()),
                         [](const ::testing::TestParamInfo<Refusal>& param) {
                           return param.param.name;
                         });

// A missing path is reported with the system's error text, and a directory as not a regular file,
// each prefixed with the path.
TEST(WavFileBackend, RefusesWhatIsNoFile) {
  const TempDir dir;
  std::string error;
  const auto missing = (dir.path() / "missing.wav").string();
  EXPECT_EQ(CreateWavFileBackend(missing, error), nullptr);
  EXPECT_EQ(error, missing + ": No such file or directory");
  EXPECT_EQ(CreateWavFileBackend(dir.path().string(), error), nullptr);
  EXPECT_EQ(error, dir.path().string() + ": not a regular file");
}

// One file the backend must accept, the rate it must report, and the frame count it must find once
// partial data is dropped.
struct Accepted {
  std::string name;
  uint32_t rate;
  std::vector<uint8_t> bytes;
  uint64_t frames;
};
void PrintTo(const Accepted& accepted, std::ostream* out) {
  *out << accepted.name;
}

// 4411 frames is one whole buffer at 44100 Hz plus a frame, and 2205 is exactly one buffer at
// 22050 Hz, so WholeBuffers is 1 in every case. The streamed and overstated sizes claim more than
// the 17644 data bytes written, yet the count still comes from the bytes actually present.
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
         // The extra byte after the last 4-byte frame must not raise the count above 4411.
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
  // Seeded with text so the test proves a successful Open clears error rather than leaving it.
  std::string error = "stale";
  const auto backend = WavFileBackend::Open(path, error);
  ASSERT_NE(backend, nullptr) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(backend->SampleRate(), file.rate);
  EXPECT_EQ(backend->Frames(), file.frames);
  // Frames divided by the buffer length, rounded down: 4411 / 4410 and 2205 / 2205 both give 1.
  EXPECT_EQ(backend->WholeBuffers(), 1u);

  const auto devices = backend->ListDevices();
  ASSERT_EQ(devices.size(), 1u);
  // The device name is the file name without its directory.
  EXPECT_EQ(DeviceName(devices[0]), "tone.wav");
  // Each file advertises only the stereo 16-bit bit for its own rate.
  EXPECT_EQ(devices[0].dwFormats, file.rate == 44100 ? WAVE_FORMAT_4S16 : WAVE_FORMAT_2S16);

  std::unique_ptr<FrameSource> source;
  ASSERT_EQ(backend->OpenSource(0, Stereo16(file.rate), source), MMSYSERR_NOERROR);
  // Eight samples hold four stereo frames, which must be the file's first four.
  std::vector<int16_t> got(8);
  ASSERT_EQ(source->Read(got.data(), 4).frames, 4u);
  EXPECT_EQ(got, std::vector<int16_t>(NumberedFrames(4)));
}

INSTANTIATE_TEST_SUITE_P(Files, WavAccepted, ::testing::ValuesIn(AcceptedFiles()),
                         [](const ::testing::TestParamInfo<Accepted>& param) {
                           return param.param.name;
                         });

TEST(WavFileBackend, DeviceNameIsTheFileNameCutTo31BytesOnACharacterBoundary) {
  const TempDir dir;
  // 30 ASCII bytes, then a two-byte character that would straddle the cut.
  const std::string name = std::string(30, 'a') + "\xC3\xA9" + ".wav";
  const auto path = (dir.path() / name).string();
  WriteFile(path, StereoWav(22050, NumberedFrames(2205)));
  std::string error;
  const auto backend = WavFileBackend::Open(path, error);
  ASSERT_NE(backend, nullptr) << error;
  const auto devices = backend->ListDevices();
  // szPname holds 31 bytes plus a NUL. The two-byte character would fill bytes 30 and 31, so it is
  // dropped whole and only the 30 ASCII bytes remain.
  EXPECT_EQ(DeviceName(devices[0]), std::string(30, 'a'));
  // Byte 31 stays the terminator although the name was cut.
  EXPECT_EQ(devices[0].szPname[31], '\0');
}

TEST(WavFileBackend, OpensOnlyDeviceZeroAtTheFilesOwnFormat) {
  const TempDir dir;
  const auto path = (dir.path() / "a.wav").string();
  WriteFile(path, StereoWav(22050, NumberedFrames(2205)));
  std::string error;
  const auto backend = WavFileBackend::Open(path, error);
  ASSERT_NE(backend, nullptr) << error;
  std::unique_ptr<FrameSource> source;
  // Only index 0 exists, and only the file's own rate in stereo opens; each refusal leaves source
  // null.
  EXPECT_EQ(backend->OpenSource(1, Stereo16(22050), source), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(backend->OpenSource(0, Stereo16(44100), source), WAVERR_BADFORMAT);
  // The block size is changed too, so the format stays self-consistent and is refused for its
  // channel count alone.
  WAVEFORMATEX mono = Stereo16(22050);
  mono.nChannels = 1;
  mono.nBlockAlign = 2;
  EXPECT_EQ(backend->OpenSource(0, mono, source), WAVERR_BADFORMAT);
  EXPECT_EQ(source, nullptr);

  // OpenSource goes back to the file on disk: once the file is removed, opening the source fails
  // with no driver.
  std::filesystem::remove(path);
  EXPECT_EQ(backend->OpenSource(0, Stereo16(22050), source), MMSYSERR_NODRIVER);
  EXPECT_EQ(source, nullptr);
}

// Two and a half buffers at 22050 Hz, read one buffer per step as the stepped renderer does:
// buffer k is frames [k*n, (k+1)*n), and the read past the end continues from frame 0.
TEST(WavFileBackend, StepsBufferByBufferAndLoopsAtTheEnd) {
  const TempDir dir;
  const auto path = (dir.path() / "steps.wav").string();
  // 5512 frames at 22050 Hz is two whole 2205-frame buffers plus 1102 frames.
  constexpr size_t kFrames = 5512;
  constexpr size_t kBuffer = 2205;
  WriteFile(path, StereoWav(22050, NumberedFrames(kFrames)));
  std::string error;
  const auto backend = WavFileBackend::Open(path, error);
  ASSERT_NE(backend, nullptr) << error;
  // BufferFrames is 100 ms at the file's rate.
  EXPECT_EQ(backend->BufferFrames(), kBuffer);
  EXPECT_EQ(backend->WholeBuffers(), 2u);

  std::unique_ptr<FrameSource> source;
  ASSERT_EQ(backend->OpenSource(0, Stereo16(22050), source), MMSYSERR_NOERROR);
  const std::vector<int16_t> all = NumberedFrames(kFrames);
  std::vector<int16_t> buffer(2 * kBuffer);
  size_t position = 0;
  // Seven reads cover 15435 frames, wrapping past the end twice, and each read must return a full
  // buffer.
  for (int step = 0; step < 7; ++step) {
    const auto result = source->Read(buffer.data(), kBuffer);
    ASSERT_EQ(result.frames, kBuffer) << "step " << step;
    ASSERT_FALSE(result.failed);
    // position tracks the expected frame modulo kFrames, so the third read must deliver frames
    // 4410 to 5511 and then 0 to 1102.
    for (size_t i = 0; i < kBuffer; ++i, position = (position + 1) % kFrames) {
      ASSERT_EQ(buffer[2 * i], all[2 * position]) << "step " << step << " frame " << i;
      ASSERT_EQ(buffer[2 * i + 1], all[2 * position + 1]) << "step " << step << " frame " << i;
    }
  }
}

// A file cut short while it plays must end the input, not hang or repeat stale data.
TEST(WavFileBackend, SourceReportsFailureWhenTheFileShrinksWhilePlaying) {
  const TempDir dir;
  const auto path = (dir.path() / "shrinks.wav").string();
  WriteFile(path, StereoWav(22050, NumberedFrames(22050)));
  std::string error;
  const auto backend = WavFileBackend::Open(path, error);
  ASSERT_NE(backend, nullptr) << error;
  std::unique_ptr<FrameSource> source;
  ASSERT_EQ(backend->OpenSource(0, Stereo16(22050), source), MMSYSERR_NOERROR);
  std::vector<int16_t> buffer(size_t{2} * 2205);
  ASSERT_EQ(source->Read(buffer.data(), 2205).frames, 2205u);
  // Leaves a 44-byte header and 3000 frames, of which 2205 have already been read.
  std::filesystem::resize_file(path, 44 + 4 * 3000);

  size_t delivered = 0;
  FrameSource::ReadResult result;
  // At most 100 reads, so a source that never fails ends the loop instead of hanging the test.
  for (int reads = 0; reads < 100 && !result.failed; ++reads) {
    result = source->Read(buffer.data(), 2205);
    delivered += result.frames;
  }
  EXPECT_TRUE(result.failed);
  // Only the 795 frames left past the first buffer may still arrive before the failure.
  EXPECT_LE(delivered, 3000u - 2205u);
}

}  // namespace
}  // namespace vscope
