#include "capture/backends/file/WavHeader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace vscope {
namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagALaw = 6;
constexpr uint16_t kTagMuLaw = 7;
constexpr uint16_t kTagExtensible = 0xFFFE;
constexpr uint32_t kStreamedSize = 0xFFFFFFFF;
constexpr size_t kPlainFmtBytes = 16;
constexpr size_t kExtensibleFmtBytes = 40;
constexpr char kNeed[] = "; need 16-bit PCM stereo at 22050 or 44100 Hz";
// The GUID of an extensible format is its format tag followed by these 14 bytes.
constexpr std::array<uint8_t, 14> kGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
bool IdIs(const uint8_t* p, std::string_view id) {
  return std::memcmp(p, id.data(), 4) == 0;
}

struct Fmt {
  uint16_t tag = 0;  // the extensible format's sub-format already resolved
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
  uint16_t validBits = 0;  // 0 unless extensible
};

// Reads the fmt chunk body; false, with `problem` set, when it cannot be understood.
bool ParseFmt(const uint8_t* body, uint32_t size, Fmt& fmt, std::string& problem) {
  fmt.tag = Le16(body);
  fmt.channels = Le16(body + 2);
  fmt.rate = Le32(body + 4);
  fmt.blockAlign = Le16(body + 12);
  fmt.bits = Le16(body + 14);
  if (fmt.tag != kTagExtensible) {
    return true;
  }
  if (size < kExtensibleFmtBytes || Le16(body + 16) < 22) {
    problem = "extensible fmt chunk too short";
    return false;
  }
  fmt.validBits = Le16(body + 18);
  const uint8_t* guid = body + 24;
  if (!std::equal(kGuidTail.begin(), kGuidTail.end(), guid + 2)) {
    problem = "unknown extensible format";
    return false;
  }
  fmt.tag = Le16(guid);
  return true;
}

std::string Hex16(uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) {
    text += kDigits[(value >> shift) & 0xF];
  }
  return text;
}

// What is wrong with the sample format, empty when it is 16-bit PCM stereo at a scope rate.
std::string FormatFaults(const Fmt& fmt) {
  std::vector<std::string> faults;
  const std::string bits = std::to_string(fmt.bits) + "-bit";
  switch (fmt.tag) {
    case kTagPcm:
      if (fmt.bits != 16) {
        faults.push_back(bits + " PCM");
      } else if (fmt.validBits != 0 && fmt.validBits != 16) {
        faults.push_back(std::to_string(fmt.validBits) + "-bit PCM in 16-bit samples");
      }
      break;
    case kTagFloat:
      faults.push_back(bits + " float");
      break;
    case kTagALaw:
      faults.emplace_back("A-law");
      break;
    case kTagMuLaw:
      faults.emplace_back("mu-law");
      break;
    default:
      faults.push_back("compressed (format " + Hex16(fmt.tag) + ")");
      break;
  }
  if (fmt.channels == 1) {
    faults.emplace_back("mono");
  } else if (fmt.channels != 2) {
    faults.push_back(std::to_string(fmt.channels) + " channels");
  }
  if (fmt.rate != 22050 && fmt.rate != 44100) {
    faults.push_back(std::to_string(fmt.rate) + " Hz");
  }
  std::string text;
  for (const std::string& fault : faults) {
    text += (text.empty() ? "" : ", ") + fault;
  }
  return text.empty() ? text : text + kNeed;
}

WavCheck Refuse(std::string problem) {
  return {std::move(problem), {}};
}

}  // namespace

WavCheck CheckWavHeader(std::span<const uint8_t> head, uint64_t fileSize) {
  fileSize = std::max<uint64_t>(fileSize, head.size());
  if (head.empty()) {
    return Refuse("empty file");
  }
  if (head.size() < 4 || !IdIs(head.data(), "RIFF") ||
      (head.size() >= 12 && !IdIs(head.data() + 8, "WAVE"))) {
    return Refuse("not a WAV file");
  }
  if (head.size() < 12) {
    return Refuse("truncated header");
  }
  bool haveFmt = false;
  Fmt fmt;
  // Offsets in 64 bits: a chunk size near 4 GiB must not wrap the walk back to the start.
  uint64_t offset = 12;
  while (offset + 8 <= head.size()) {
    const uint8_t* chunk = head.data() + offset;
    const uint32_t size = Le32(chunk + 4);
    const uint64_t body = offset + 8;
    if (IdIs(chunk, "fmt ")) {
      if (haveFmt) {
        return Refuse("more than one fmt chunk");
      }
      if (size < kPlainFmtBytes) {
        return Refuse("fmt chunk too short");
      }
      const uint64_t needed = size >= kExtensibleFmtBytes ? kExtensibleFmtBytes : kPlainFmtBytes;
      if (body + needed > head.size()) {
        return Refuse("truncated header");
      }
      std::string problem;
      if (!ParseFmt(head.data() + body, size, fmt, problem)) {
        return Refuse(problem);
      }
      if (std::string faults = FormatFaults(fmt); !faults.empty()) {
        return Refuse(faults);
      }
      if (fmt.blockAlign != 4) {
        return Refuse("inconsistent fmt chunk (block align " + std::to_string(fmt.blockAlign) +
                      ", need 4)");
      }
      haveFmt = true;
    } else if (IdIs(chunk, "data")) {
      if (!haveFmt) {
        return Refuse("data chunk before the fmt chunk");
      }
      // A writer that could not go back to fix the size leaves it at its largest value; a
      // copy cut short holds less than it says. Either way the file's length decides.
      const uint64_t held = fileSize - body;
      const uint64_t bytes = size == kStreamedSize ? held : std::min<uint64_t>(size, held);
      WavLayout layout{fmt.rate, body, bytes / 4};
      const uint64_t bufferFrames = fmt.rate / 10;
      if (layout.frames < bufferFrames) {
        return Refuse("too short: " + std::to_string(layout.frames) +
                      " frames, less than one 100 ms buffer (" + std::to_string(bufferFrames) +
                      " frames)");
      }
      return {{}, layout};
    }
    offset = body + size + (size & 1);  // chunks are padded to an even length
  }
  // The walk ended either past the end of the file or past the part of it that was read.
  if (offset + 8 <= fileSize) {
    return Refuse(haveFmt ? "no data chunk near the start of the file"
                          : "no fmt chunk near the start of the file");
  }
  return Refuse(haveFmt ? "truncated header (no data chunk)" : "truncated header (no fmt chunk)");
}

}  // namespace vscope
