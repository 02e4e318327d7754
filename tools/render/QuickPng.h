#pragma once

// A PNG encoder made for writing every frame of a recording: each row filtered the same cheap
// way and compressed at zlib's fastest level, which for pictures of flat areas and thin traces
// costs a fraction of the general encoder's adaptive filtering, for files a little larger.
// The pixels are the same; only the compressed bytes differ.

#include <optional>
#include <string>

#include "display/Surface.h"

namespace vscope {

// The surface's pixels as a PNG file's bytes (8-bit RGB, not interlaced), or nothing when
// zlib cannot compress them.
std::optional<std::string> EncodePngQuickly(const Surface& surface);

}  // namespace vscope
