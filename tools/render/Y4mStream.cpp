#include "render/Y4mStream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "state/WriteAll.h"

namespace vscope {
namespace {

constexpr std::string_view kFrameMark = "FRAME\n";

}  // namespace

std::array<uint8_t, 3> Y4mColour(uint32_t rgb) {
  const auto r = static_cast<int32_t>((rgb >> 16) & 0xFF);
  const auto g = static_cast<int32_t>((rgb >> 8) & 0xFF);
  const auto b = static_cast<int32_t>(rgb & 0xFF);
  return {static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16),
          static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128),
          static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128)};
}

// Each frame carries the stream's header, as the workers cannot know which frame is first to
// go out; Deliver sends it only before the first.
std::optional<std::string> Y4mStream::Prepare(uint64_t, const FramePixels& pixels,
                                              std::string& bytes, StagedOutputs&) {
  const size_t plane = static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height);
  const std::string header = "YUV4MPEG2 W" + std::to_string(pixels.width) + " H" +
                             std::to_string(pixels.height) + " F10:1 Ip A1:1 C444\n";
  bytes.resize(header.size() + kFrameMark.size() + 3 * plane);
  char* out = bytes.data();
  std::memcpy(out, header.data(), header.size());
  out += header.size();
  std::memcpy(out, kFrameMark.data(), kFrameMark.size());
  out += kFrameMark.size();
  auto* y = reinterpret_cast<uint8_t*>(out);
  uint8_t* cb = y + plane;
  uint8_t* cr = cb + plane;
  // The scope's pictures are long runs of few colours: each colour is converted once a run.
  uint32_t last = pixels.bits.empty() ? 0 : ~pixels.bits[0];
  std::array<uint8_t, 3> c{};
  for (size_t i = 0; i < plane; ++i) {
    if (pixels.bits[i] != last) {
      last = pixels.bits[i];
      c = Y4mColour(last);
    }
    y[i] = c[0];
    cb[i] = c[1];
    cr[i] = c[2];
  }
  return std::nullopt;
}

std::optional<std::string> Y4mStream::Deliver(uint64_t, const std::string& bytes) {
  std::string_view out = bytes;
  const size_t header = out.find('\n') + 1;
  if (started_) {
    out.remove_prefix(header);
  }
  if (!WriteAll(fd_, out)) {
    return std::string("cannot write the video to standard output: ") + std::strerror(errno);
  }
  started_ = true;
  return std::nullopt;
}

}  // namespace vscope
