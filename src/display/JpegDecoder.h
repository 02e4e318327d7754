#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vscope {

struct DecodedImage {
  int32_t width = 0;
  int32_t height = 0;
  int32_t components = 0;         // colour components stored in the JPEG data (3 for colour)
  std::vector<std::uint8_t> rgb;  // width x height pixels, rows top to bottom, R G B per pixel
};

// Decodes JPEG data to RGB pixels, whatever the stored colour space. Data that is not a whole,
// well-formed JPEG image (truncated, corrupt, not a JPEG at all, or larger than any picture this
// program shows) gives no image; nothing is printed.
std::optional<DecodedImage> DecodeJpeg(std::span<const std::uint8_t> data);

}  // namespace vscope
