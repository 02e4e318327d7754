#include "capture/recording/CapsName.h"

#include <algorithm>
#include <cstring>

namespace vscope {

WAVEINCAPSA MakeCaps(std::string_view name, uint32_t formats) {
  WAVEINCAPSA caps{};
  size_t length = std::min(name.size(), sizeof caps.szPname - 1);
  // Step back over continuation bytes so a cut never leaves half a character behind.
  if (length < name.size()) {
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
      --length;
    }
  }
  std::memcpy(caps.szPname, name.data(), length);
  caps.dwFormats = formats;
  caps.wChannels = formats != 0 ? 2 : 0;
  return caps;
}

}  // namespace vscope
