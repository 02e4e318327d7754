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
constexpr uint32_t kHighestRate = 0x7FFFFFFF;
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

// Bytes one frame must take for sample formats whose frames have a fixed size, or 0 for
// compressed formats, whose blocks the sound file library sizes itself.
uint32_t LinearBlockAlign(const Fmt& fmt) {
  switch (fmt.tag) {
    case kTagPcm:
    case kTagFloat:
      return fmt.channels * ((fmt.bits + 7u) / 8u);
    case kTagALaw:
    case kTagMuLaw:
      return fmt.channels;
    default:
      return 0;
  }
}

// What makes the fmt chunk unusable, empty when nothing does.
std::string FmtFaults(const Fmt& fmt) {
  if (fmt.channels == 0) {
    return "no channels in the fmt chunk";
  }
  if (fmt.rate == 0) {
    return "a sample rate of 0 Hz";
  }
  // No audio file is read at 2^31 Hz or more; the library would give up without a reason.
  if (fmt.rate > kHighestRate) {
    return "an impossible sample rate of " + std::to_string(fmt.rate) + " Hz";
  }
  const uint32_t linear = LinearBlockAlign(fmt);
  if (fmt.blockAlign == 0 || (linear != 0 && fmt.blockAlign != linear)) {
    return "inconsistent fmt chunk (block align " + std::to_string(fmt.blockAlign) +
           (linear != 0 ? ", need " + std::to_string(linear) + ")" : ")");
  }
  return {};
}

WavCheck Refuse(std::string problem) {
  return {std::move(problem), {}};
}

}  // namespace

bool LooksLikeWav(std::span<const uint8_t> head) {
  return head.size() >= 12 && IdIs(head.data(), "RIFF") && IdIs(head.data() + 8, "WAVE");
}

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
      if (std::string faults = FmtFaults(fmt); !faults.empty()) {
        return Refuse(faults);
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
      WavLayout layout{fmt.rate, fmt.channels, fmt.blockAlign, body, std::nullopt};
      if (LinearBlockAlign(fmt) != 0) {
        layout.frames = bytes / fmt.blockAlign;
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
