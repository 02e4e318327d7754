#include "render/QuickPng.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vscope {
namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
constexpr uint8_t kFilterSub = 1;  // each byte less the one a pixel before it

void Append32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += static_cast<char>((value >> shift) & 0xFF);
  }
}

void AppendChunk(std::string& out, std::string_view type, std::string_view data) {
  Append32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out += type;
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  Append32(out, static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

// The rows as PNG stores them before compression: a filter byte, then RGB of each pixel less
// the pixel to its left.
std::vector<uint8_t> FilteredRows(const Surface& surface) {
  const auto width = static_cast<size_t>(surface.Width());
  const auto height = static_cast<size_t>(surface.Height());
  std::vector<uint8_t> rows((1 + 3 * width) * height);
  uint8_t* out = rows.data();
  for (size_t y = 0; y < height; ++y) {
    const uint32_t* row = surface.Bits() + y * width;
    *out++ = kFilterSub;
    uint32_t left = 0;
    for (size_t x = 0; x < width; ++x) {
      const uint32_t pixel = row[x];
      *out++ = static_cast<uint8_t>((pixel >> 16) - (left >> 16));
      *out++ = static_cast<uint8_t>((pixel >> 8) - (left >> 8));
      *out++ = static_cast<uint8_t>(pixel - left);
      left = pixel;
    }
  }
  return rows;
}

}  // namespace

std::optional<std::string> EncodePngQuickly(const Surface& surface) {
  std::string header;
  Append32(header, static_cast<uint32_t>(surface.Width()));
  Append32(header, static_cast<uint32_t>(surface.Height()));
  header += std::string_view("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, standard methods

  const std::vector<uint8_t> rows = FilteredRows(surface);
  std::string compressed(compressBound(static_cast<uLong>(rows.size())), '\0');
  uLongf size = static_cast<uLongf>(compressed.size());
  if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, rows.data(),
                static_cast<uLong>(rows.size()), Z_BEST_SPEED) != Z_OK) {
    return std::nullopt;
  }
  compressed.resize(size);

  std::string png(kSignature);
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", compressed);
  AppendChunk(png, "IEND", {});
  return png;
}

}  // namespace vscope
