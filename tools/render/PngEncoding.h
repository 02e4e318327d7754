#pragma once

#include <optional>
#include <string>

#include "display/Surface.h"

namespace vscope {

// The surface's pixels as a PNG file's bytes (8-bit RGB), or nothing when Qt cannot encode.
std::optional<std::string> EncodePng(const Surface& surface);

}  // namespace vscope
