#pragma once

#include <cstdint>
#include <span>

namespace vscope {

// Pictures built into the program from data/ (tools/assets/make-assets.sh draws them).

// The About window's banner: a 400 x 60 baseline JFIF colour JPEG.
std::span<const std::uint8_t> AboutBannerJpeg();

// The program's 32 x 32, 256-colour icon as PNG.
std::span<const std::uint8_t> ProgramIconPng();

}  // namespace vscope
