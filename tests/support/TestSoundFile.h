#pragma once

// Writes real audio files of any format the sound file library writes (FLAC, AIFF, 24-bit and
// float WAV, more channels than two), holding sine tones the tests can find again.

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string_view>
#include <vector>

namespace vscope::testing {

// One tone per channel: channel c holds amplitude[c] * sin(2 pi frequency[c] t).
struct ToneFile {
  int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  int rate = 44100;
  std::vector<double> frequency;  // Hz, one per channel
  std::vector<double> amplitude;  // of full scale, one per channel
  double seconds = 1.0;
};

// Interleaved samples of the tones, full scale 1.0.
inline std::vector<double> ToneSamples(const ToneFile& spec, int rate) {
  const size_t channels = spec.frequency.size();
  const auto frames = static_cast<size_t>(std::lround(spec.seconds * rate));
  std::vector<double> samples(frames * channels);
  for (size_t i = 0; i < frames; ++i) {
    for (size_t c = 0; c < channels; ++c) {
      samples[i * channels + c] =
          spec.amplitude[c] *
          std::sin(2 * std::numbers::pi * spec.frequency[c] * static_cast<double>(i) / rate);
    }
  }
  return samples;
}

// The integer that stands for full scale in the format's samples; 0 for floating point and
// compressed formats, which take samples of full scale 1.0.
inline double FullScale(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return 128.0;
    case SF_FORMAT_PCM_16:
      return 32768.0;
    case SF_FORMAT_PCM_24:
      return 8388608.0;
    case SF_FORMAT_PCM_32:
      return 2147483648.0;
    default:
      return 0.0;
  }
}

// Writes the file; false when the library cannot write that format. Integer samples are
// rounded from the tones at the same full scale the library reads them with (its own writer
// scales by one step less, which would lower an 8-bit tone by 0.07 dB).
inline bool WriteToneFile(const std::filesystem::path& path, const ToneFile& spec) {
  SF_INFO info{};
  info.samplerate = spec.rate;
  info.channels = static_cast<int>(spec.frequency.size());
  info.format = spec.format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) {
    return false;
  }
  std::vector<double> samples = ToneSamples(spec, spec.rate);
  if (const double scale = FullScale(spec.format); scale > 0) {
    sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
    for (double& sample : samples) {
      sample = std::clamp(std::nearbyint(sample * scale), -scale, scale - 1);
    }
  }
  const auto frames = static_cast<sf_count_t>(samples.size() / spec.frequency.size());
  const bool written = sf_writef_double(file, samples.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

// Writes `total` into a FLAC file's STREAMINFO as its count of samples per channel (36 bits; 0
// means unknown, as an encoder writing to a pipe leaves it), whatever the file really holds.
inline bool SetFlacTotalSamples(const std::filesystem::path& path, uint64_t total) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  char head[26] = {};
  if (!file.read(head, sizeof head) || std::string_view(head, 4) != "fLaC") {
    return false;
  }
  // The marker, a block header, then STREAMINFO: the count takes the low 4 bits of byte 21
  // and bytes 22 to 25, big-endian.
  head[21] = static_cast<char>((head[21] & 0xF0) | ((total >> 32) & 0x0F));
  for (int i = 0; i < 4; ++i) {
    head[22 + i] = static_cast<char>((total >> (24 - 8 * i)) & 0xFF);
  }
  file.seekp(0);
  return static_cast<bool>(file.write(head, sizeof head));
}

// Cuts the file to the given share of its bytes, as a download stopped early leaves it.
inline void CutFile(const std::filesystem::path& path, double share) {
  const auto size = std::filesystem::file_size(path);
  std::filesystem::resize_file(path, static_cast<uintmax_t>(static_cast<double>(size) * share));
}

// The frames the library decodes from the file when it reads it to its end, as a reference
// for the audio a damaged file really holds.
inline uint64_t DecodedFrames(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    return 0;
  }
  std::vector<float> samples(size_t{1024} * static_cast<size_t>(info.channels));
  uint64_t frames = 0;
  for (sf_count_t got; (got = sf_readf_float(file, samples.data(), 1024)) > 0;) {
    frames += static_cast<uint64_t>(got);
  }
  sf_close(file);
  return frames;
}

}  // namespace vscope::testing
