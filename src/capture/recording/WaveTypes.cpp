/*
 * Helpers over the wave records: reading a name that may lack a NUL, and recognising the
 * recordable format.
 */
#include "capture/recording/WaveTypes.h"

#include <cstring>

namespace vscope {

std::string_view DeviceName(const WAVEINCAPSA& caps) {
  // The search is bounded to the 32-byte array, so a name filling it is taken whole.
  const auto* end = static_cast<const char*>(std::memchr(caps.szPname, 0, sizeof caps.szPname));
  return {caps.szPname, end ? static_cast<size_t>(end - caps.szPname) : sizeof caps.szPname};
}

bool IsStereo16Pcm(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && f.nChannels == 2 && f.wBitsPerSample == 16 &&
         f.nBlockAlign == 4 && f.nSamplesPerSec > 0;
}

}  // namespace vscope
