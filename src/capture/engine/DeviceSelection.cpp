/*
 * Keeps the scope state's device index, capability records and sample rate consistent. Each
 * routine reads capabilities through the recording service and hands back only the texts and
 * selections the window must apply.
 */
#include "capture/engine/DeviceSelection.h"

#include <algorithm>

namespace vscope {
namespace {

// The index is not checked here; callers keep it below MaxDevices.
void ReadCaps(ScopeState& s, RecordingService& service, int device) {
  // A device that has gone leaves its record as it was.
  service.waveInGetDevCapsA(static_cast<uint32_t>(device), &s.WaveInCaps[device],
                            sizeof(WAVEINCAPSA));
}

std::string NameOf(const ScopeState& s, int device) {
  return std::string(DeviceName(s.WaveInCaps[device]));
}

}  // namespace

void DetectSampleRate(ScopeState& s) {
  s.Has44k = false;
  s.Has22k = false;
  s.SampleRate = 0;
  const uint32_t formats = s.WaveInCaps[s.DeviceIndex].dwFormats;
  if (formats & WAVE_FORMAT_2S16) {
    s.Has22k = true;
  }
  if (formats & WAVE_FORMAT_4S16) {
    s.Has44k = true;
  }
  // The 44.1 kHz test runs last and wins: a device offering both bits ends at 44100.
  if (s.Has22k) {
    s.SampleRate = 22050;
  }
  if (s.Has44k) {
    s.SampleRate = 44100;
  }
}

StartDevice SelectStartDevice(ScopeState& s, RecordingService& service) {
  StartDevice result;
  // With no devices the message is set, but device 0 is still selected and read.
  if (service.waveInGetNumDevs() == 0) {
    result.message = NoDevicesMessage;
  }
  s.DeviceIndex = 0;
  ReadCaps(s, service, 0);
  result.caption = "Vantor Scope - " + NameOf(s, 0);
  DetectSampleRate(s);
  return result;
}

DeviceList FillDeviceList(ScopeState& s, RecordingService& service) {
  DeviceList list;
  // Clamped to MaxDevices so that each index stays inside WaveInCaps.
  const int count =
      static_cast<int>(std::min<uint32_t>(service.waveInGetNumDevs(), uint32_t{MaxDevices}));
  for (int d = 0; d < count; ++d) {
    ReadCaps(s, service, d);
    list.names.push_back(NameOf(s, d));
  }
  // The edit text is device 0's name, whichever device is selected.
  list.text = NameOf(s, 0);
  return list;
}

DeviceChange ChangeDevice(ScopeState& s, RecordingService& service, int listIndex, int listCount) {
  DeviceChange change;
  // The bound is the smaller of the list size and MaxDevices.
  if (listIndex < 0 || listIndex >= std::min(listCount, MaxDevices)) {
    return change;
  }
  s.DeviceIndex = listIndex;
  ReadCaps(s, service, s.DeviceIndex);
  DetectSampleRate(s);
  // A device with neither rate is replaced by device 0, and the list is told to select entry 0.
  if (s.SampleRate == 0) {
    change.message = UnsuitableDeviceMessage;
    s.DeviceIndex = 0;
    ReadCaps(s, service, 0);
    DetectSampleRate(s);
    change.selectIndex = 0;
  }
  change.caption = "Kelvane - " + NameOf(s, s.DeviceIndex);
  return change;
}

void SetDcRemoval(ScopeState& s, bool ticked) {
  if (ticked) {
    s.DcRemoval = true;
    // Clearing DcMeasured makes the capture pass measure the offsets again.
    s.DcMeasured = false;
  } else {
    s.DcRemoval = false;
    s.DcOffset1 = 0;
    s.DcOffset2 = 0;
  }
}

bool DeviceListEnabled(const ScopeState& s) {
  return !s.Recording;
}

}  // namespace vscope
