#pragma once

#include <cstdint>
#include <string_view>

#include "capture/recording/WaveTypes.h"

namespace vscope {

// A capability record for a device called `name` with the format bits `formats`. The name
// is cut to 31 bytes, never inside a UTF-8 character, and always NUL-terminated.
WAVEINCAPSA MakeCaps(std::string_view name, uint32_t formats);

}  // namespace vscope
