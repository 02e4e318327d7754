#pragma once

// Every frame as one video stream on a descriptor (standard output), in the YUV4MPEG2 format
// that video tools read without being told its size or rate:
//
//   YUV4MPEG2 W<width> H<height> F10:1 Ip A1:1 C444\n      once, before the first frame
//   FRAME\n, then the Y, Cb and Cr planes, each width x height bytes, row after row
//
// Ten frames a second (one 100 ms buffer each), square pixels, no chroma subsampling. Each
// pixel's R, G, B (0..255) become studio-range BT.601 values by exactly these integer steps
// (>> rounds toward minus infinity):
//
//   Y  = ((  66 R + 129 G +  25 B + 128) >> 8) +  16
//   Cb = (( -38 R -  74 G + 112 B + 128) >> 8) + 128
//   Cr = (( 112 R -  94 G -  18 B + 128) >> 8) + 128

#include <array>
#include <cstdint>

#include "render/PictureSink.h"

namespace vscope {

// The three values of one 0x00RRGGBB pixel, as above.
std::array<uint8_t, 3> Y4mColour(uint32_t rgb);

class Y4mStream : public PictureSink {
 public:
  explicit Y4mStream(int fd) : fd_(fd) {}
  std::optional<std::string> Prepare(uint64_t frame, const FramePixels& pixels, std::string& bytes,
                                     StagedOutputs& staged) override;
  std::optional<std::string> Deliver(uint64_t frame, const std::string& bytes) override;

 private:
  int fd_;
  bool started_ = false;  // the header is written
};

}  // namespace vscope
