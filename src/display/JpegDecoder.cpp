#include "display/JpegDecoder.h"

// jpeglib.h expects FILE and size_t to be declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace vscope {
namespace {

// Far above the banner's size, far below what would exhaust memory on a corrupt header.
constexpr std::size_t kMaxPixels = std::size_t{1} << 24;

// libjpeg reports a fatal error by calling error_exit, which must not return. It jumps back
// to the point set in Decode; see there for why nothing with a destructor is skipped.
struct ErrorHandler {
  jpeg_error_mgr manager;  // first, so that the pointer libjpeg hands back finds the rest
  std::jmp_buf escape;
};

[[noreturn]] void JumpOut(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorHandler*>(info->err)->escape, 1);
}

// Warnings mean data libjpeg had to make up (a truncated or corrupt stream): counted so that
// the picture is refused, never printed.
void CountWarning(j_common_ptr info, int level) {
  if (level < 0) {
    ++info->err->num_warnings;
  }
}

void PrintNothing(j_common_ptr) {}

// The decompressor and its error handler, released whatever way decoding ends.
struct Session {
  Session() {
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpOut;
    errors.manager.emit_message = CountWarning;
    errors.manager.output_message = PrintNothing;
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    if (created) {
      jpeg_destroy_decompress(&info);
    }
  }

  jpeg_decompress_struct info{};
  ErrorHandler errors{};
  bool created = false;
};

void ReadScanlines(jpeg_decompress_struct& info, DecodedImage& image) {
  const std::size_t rowBytes = std::size_t{info.output_width} * 3;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.rgb.data() + rowBytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
}

// Every libjpeg call happens below this frame. A longjmp lands in it and returns false; the
// objects it may leave behind (the session, the image) live in the caller, so no C++ object
// is skipped and no local here is read after the jump.
bool Decode(Session& session, std::span<const std::uint8_t> data, DecodedImage& image) {
  if (setjmp(session.errors.escape) != 0) {
    return false;
  }
  jpeg_create_decompress(&session.info);
  session.created = true;
  jpeg_mem_src(&session.info, data.data(), data.size());
  jpeg_read_header(&session.info, TRUE);
  if (std::size_t{session.info.image_width} * session.info.image_height > kMaxPixels) {
    return false;
  }
  session.info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&session.info);
  if (session.info.output_components != 3) {
    return false;
  }
  image.width = static_cast<int32_t>(session.info.output_width);
  image.height = static_cast<int32_t>(session.info.output_height);
  image.components = session.info.num_components;
  image.rgb.resize(std::size_t{session.info.output_width} * session.info.output_height * 3);
  ReadScanlines(session.info, image);
  jpeg_finish_decompress(&session.info);
  return session.errors.manager.num_warnings == 0;
}

}  // namespace

std::optional<DecodedImage> DecodeJpeg(std::span<const std::uint8_t> data) {
  Session session;
  DecodedImage image;
  if (!Decode(session, data, image)) {
    return std::nullopt;
  }
  return image;
}

}  // namespace vscope
