// Any bytes as an audio file offered as the input: the WAV header check never reads outside
// the bytes it is given and never promises more audio than the file holds, and a file the
// file device accepts must open and play, looping; one of uncompressed samples without failing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "capture/backends/file/AudioFileBackend.h"
#include "capture/backends/file/WavHeader.h"

namespace vscope::fuzz {
namespace {

void CheckLayout(const WavCheck& check, uint64_t fileSize) {
  if (!check.problem.empty()) {
    return;
  }
  const WavLayout& l = check.layout;
  FUZZ_CHECK(l.sampleRate > 0 && l.channels > 0 && l.blockAlign > 0);
  // RIFF header, a whole plain fmt chunk and the data chunk's header come first.
  FUZZ_CHECK(l.dataOffset >= 12 + 8 + 16 + 8);
  FUZZ_CHECK(l.dataOffset <= fileSize);
  FUZZ_CHECK(!l.frames || *l.frames <= (fileSize - l.dataOffset) / l.blockAlign);
}

void CheckHeader(std::span<const uint8_t> bytes) {
  const auto head = bytes.first(std::min(bytes.size(), kWavHeadBytes));
  CheckLayout(CheckWavHeader(head, bytes.size()), bytes.size());
  // A file much longer than the part that was read: sizes must still come from the file.
  const uint64_t longer = bytes.size() + (uint64_t{1} << 20);
  CheckLayout(CheckWavHeader(head, longer), longer);
}

void CheckBackend(std::span<const uint8_t> bytes) {
  static const ScratchDir dir;
  static const std::string path = dir.path() + "/input.wav";
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::string error;
  const auto backend = AudioFileBackend::Open(path, {}, error);
  if (!backend) {
    FUZZ_CHECK(error.starts_with(path + ": ") && error.size() > path.size() + 2);
    return;
  }
  FUZZ_CHECK(error.empty());
  const uint32_t rate = backend->SampleRate();
  FUZZ_CHECK(rate == 22050 || rate == 44100);
  FUZZ_CHECK(backend->WholeBuffers().value_or(1) >= 1);
  const auto devices = backend->ListDevices();
  FUZZ_CHECK(devices.size() == 1);
  FUZZ_CHECK(devices[0].dwFormats == (rate == 44100 ? WAVE_FORMAT_4S16 : WAVE_FORMAT_2S16));

  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, rate, rate * 4, 4, 16, 0};
  std::unique_ptr<FrameSource> source;
  FUZZ_CHECK(backend->OpenSource(0, format, source) == MMSYSERR_NOERROR && source);
  // Past the end of the audio and round again, as a live run would.
  const size_t frames =
      static_cast<size_t>(std::min<uint64_t>(backend->Frames().value_or(1 << 16), 1 << 16)) + 7;
  std::vector<int16_t> samples(frames * 2);
  const FrameSource::ReadResult got = source->Read(samples.data(), frames);
  // Compressed samples may turn out broken only when decoded: the source then says so.
  const auto head = bytes.first(std::min(bytes.size(), kWavHeadBytes));
  const bool uncompressed =
      LooksLikeWav(head) && CheckWavHeader(head, bytes.size()).layout.frames.has_value();
  FUZZ_CHECK(got.frames == frames || (!uncompressed && got.failed));
  FUZZ_CHECK(got.frames <= frames);
}

}  // namespace
}  // namespace vscope::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  vscope::fuzz::CheckHeader(bytes);
  vscope::fuzz::CheckBackend(bytes);
  return 0;
}
