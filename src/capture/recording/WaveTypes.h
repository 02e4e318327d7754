#pragma once

// The records exchanged with the recording layer. Field names are those the rest of the
// program reads and writes; the layouts follow the classic wave-in records.

#include <atomic>
#include <cstdint>
#include <string_view>

namespace vscope {

using MMRESULT = uint32_t;
inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;

inline constexpr uint32_t WAVE_FORMAT_2S16 = 0x80;   // 22.05 kHz, stereo, 16-bit
inline constexpr uint32_t WAVE_FORMAT_4S16 = 0x800;  // 44.1 kHz, stereo, 16-bit
inline constexpr uint16_t WAVE_FORMAT_PCM = 1;
inline constexpr uint32_t CALLBACK_NULL = 0;

inline constexpr uint32_t WHDR_DONE = 0x1;
inline constexpr uint32_t WHDR_PREPARED = 0x2;
inline constexpr uint32_t WHDR_INQUEUE = 0x10;

struct WAVEINCAPSA {
  uint16_t wMid;
  uint16_t wPid;
  uint32_t vDriverVersion;
  char szPname[32];  // device name, NUL-terminated unless all 32 characters are used
  uint32_t dwFormats;
  uint16_t wChannels;
  uint16_t wReserved1;
};
static_assert(sizeof(WAVEINCAPSA) == 48);

#pragma pack(push, 1)
struct WAVEFORMATEX {
  uint16_t wFormatTag;
  uint16_t nChannels;
  uint32_t nSamplesPerSec;
  uint32_t nAvgBytesPerSec;
  uint16_t nBlockAlign;
  uint16_t wBitsPerSample;
  uint16_t cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

// One capture buffer as queued to a device. The device thread writes the samples and then
// publishes dwBytesRecorded with release order; the reader loads it with acquire order
// before it touches the samples, and hands the buffer back by storing 0 and queueing it.
struct WAVEHDR {
  char* lpData;
  uint32_t dwBufferLength;
  std::atomic<uint32_t> dwBytesRecorded;
  uintptr_t dwUser;
  uint32_t dwFlags;
  uint32_t dwLoops;
  WAVEHDR* lpNext;
  uintptr_t reserved;
};

class OpenDevice;
// Handle of an open recording device; owned by the service that opened it.
using HWAVEIN = OpenDevice*;

// The name held in a capability record: up to the first NUL, or all 32 characters.
std::string_view DeviceName(const WAVEINCAPSA& caps);

// Interleaved 16-bit stereo PCM at some rate: the one format every input records in.
bool IsStereo16Pcm(const WAVEFORMATEX& f);

}  // namespace vscope
