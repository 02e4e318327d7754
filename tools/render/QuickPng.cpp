#include "render/QuickPng.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace vscope {
namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
constexpr uint8_t kFilterSub = 1;  // each byte less the one a pixel before it

void Put32(char* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
  }
}

void Append32(std::string& out, uint32_t value) {
  char bytes[4];
  Put32(bytes, value);
  out.append(bytes, 4);
}

// The chunk's CRC over its type and data, which sit at `start` in `out`.
void AppendCrc(std::string& out, size_t start) {
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  Append32(out, static_cast<uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

void AppendChunk(std::string& out, std::string_view type, std::string_view data) {
  Append32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out += type;
  out += data;
  AppendCrc(out, start);
}

// One row as PNG stores it before compression: a filter byte, then RGB of each pixel less
// the pixel to its left.
void FilterRow(const uint32_t* row, size_t width, uint8_t* out) {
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

}  // namespace

QuickPngEncoder::QuickPngEncoder() {
  ready_ = deflateInit(&stream_, Z_BEST_SPEED) == Z_OK;
}

QuickPngEncoder::~QuickPngEncoder() {
  if (ready_) {
    deflateEnd(&stream_);
  }
}

bool QuickPngEncoder::Encode(const FramePixels& pixels, std::string& png) {
  if (!ready_ || deflateReset(&stream_) != Z_OK) {
    return false;
  }
  const auto width = static_cast<size_t>(pixels.width);
  const size_t rowBytes = 1 + 3 * width;
  row_.resize(rowBytes);

  std::string header;
  Append32(header, static_cast<uint32_t>(pixels.width));
  Append32(header, static_cast<uint32_t>(pixels.height));
  header += std::string_view("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, standard methods
  png.assign(kSignature);
  AppendChunk(png, "IHDR", header);

  // The IDAT chunk: its length is filled in once the rows are compressed straight after it.
  const size_t lengthAt = png.size();
  png.append(4, '\0');
  const size_t typeAt = png.size();
  png += "IDAT";
  const uLong bound =
      deflateBound(&stream_, static_cast<uLong>(rowBytes * static_cast<size_t>(pixels.height)));
  png.resize(png.size() + bound);
  stream_.next_out = reinterpret_cast<Bytef*>(png.data() + typeAt + 4);
  stream_.avail_out = static_cast<uInt>(bound);
  for (int32_t y = 0; y < pixels.height; ++y) {
    FilterRow(pixels.Row(y), width, row_.data());
    stream_.next_in = row_.data();
    stream_.avail_in = static_cast<uInt>(rowBytes);
    if (deflate(&stream_, Z_NO_FLUSH) != Z_OK || stream_.avail_in != 0) {
      return false;
    }
  }
  if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) {
    return false;
  }
  const size_t compressed = bound - stream_.avail_out;
  png.resize(typeAt + 4 + compressed);
  Put32(png.data() + lengthAt, static_cast<uint32_t>(compressed));
  AppendCrc(png, typeAt);
  AppendChunk(png, "IEND", {});
  return true;
}

}  // namespace vscope
