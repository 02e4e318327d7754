#pragma once

// Builds WAV files byte by byte for the tests, so that every header field, chunk and size
// can be set on purpose, also to values a real writer would never produce.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vscope::testing {

struct WavSpec {
  uint16_t tag = 1;  // 1 PCM, 3 float, 0xFFFE extensible
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  uint16_t subTag = 1;  // the extensible format's sub-format
};

class WavBuilder {
 public:
  WavBuilder& Riff() {
    Text("RIFF");
    U32(0);  // patched by Bytes()
    Text("WAVE");
    return *this;
  }
  WavBuilder& Fmt(const WavSpec& spec) {
    const bool extensible = spec.tag == 0xFFFE;
    const auto blockAlign = static_cast<uint16_t>(spec.channels * spec.bits / 8);
    Text("fmt ");
    U32(extensible ? 40 : 16);
    U16(spec.tag);
    U16(spec.channels);
    U32(spec.rate);
    U32(spec.rate * blockAlign);
    U16(blockAlign);
    U16(spec.bits);
    if (extensible) {
      U16(22);
      U16(spec.bits);
      U32(3);  // front left and right
      U16(spec.subTag);
      for (int b :
           {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) {
        bytes_.push_back(static_cast<uint8_t>(b));
      }
    }
    return *this;
  }
  // A chunk of `size` zero bytes, padded to an even length as the format asks.
  WavBuilder& Chunk(std::string_view id, uint32_t size) {
    Text(id);
    U32(size);
    bytes_.resize(bytes_.size() + size + (size & 1));
    return *this;
  }
  // Only a chunk's header, claiming `size` bytes that need not follow.
  WavBuilder& ChunkHeader(std::string_view id, uint32_t size) {
    Text(id);
    U32(size);
    return *this;
  }
  // A data chunk holding the samples; `declared` overrides the size written in its header.
  WavBuilder& Data(std::span<const int16_t> samples, int64_t declared = -1) {
    Text("data");
    U32(declared >= 0 ? static_cast<uint32_t>(declared)
                      : static_cast<uint32_t>(samples.size() * 2));
    for (int16_t s : samples) {
      U16(static_cast<uint16_t>(s));
    }
    return *this;
  }
  // A data chunk of `bytes` zero bytes, for formats other than 16-bit.
  WavBuilder& RawData(uint32_t bytes) { return Chunk("data", bytes); }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out = bytes_;
    if (out.size() >= 8) {
      const auto riffSize = static_cast<uint32_t>(out.size() - 8);
      for (int i = 0; i < 4; ++i) {
        out[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
      }
    }
    return out;
  }

 private:
  void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  void U16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }

  std::vector<uint8_t> bytes_;
};

// A plain 16-bit WAV file of the given interleaved samples.
inline std::vector<uint8_t> StereoWav(uint32_t rate, std::span<const int16_t> samples) {
  return WavBuilder().Riff().Fmt({.rate = rate}).Data(samples).Bytes();
}

inline void WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Interleaved frames whose samples tell where they came from: frame i holds i and -i - 1
// (both taken modulo 2^16), so any misplaced or repeated frame shows.
inline std::vector<int16_t> NumberedFrames(size_t frames) {
  std::vector<int16_t> samples(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    samples[2 * i] = static_cast<int16_t>(static_cast<uint16_t>(i));
    samples[2 * i + 1] = static_cast<int16_t>(~static_cast<uint16_t>(i));
  }
  return samples;
}

// A fresh directory that is removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vscope-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string{};
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vscope::testing
