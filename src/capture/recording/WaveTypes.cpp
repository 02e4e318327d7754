#include "capture/recording/WaveTypes.h"

#include <cstring>

namespace vscope {

std::string_view DeviceName(const WAVEINCAPSA& caps) {
  const auto* end = static_cast<const char*>(std::memchr(caps.szPname, 0, sizeof caps.szPname));
  return {caps.szPname, end ? static_cast<size_t>(end - caps.szPname) : sizeof caps.szPname};
}

}  // namespace vscope
