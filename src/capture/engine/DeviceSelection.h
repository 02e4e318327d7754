#pragma once

// Which recording device a capture uses and at which rate, without any window: each routine
// works on the scope state and returns what the window has to show.

#include <optional>
#include <string>
#include <vector>

#include "capture/recording/RecordingService.h"
#include "state/ScopeState.h"

namespace vscope {

inline constexpr const char* NoDevicesMessage = "No Input Audio Devices";
inline constexpr const char* UnsuitableDeviceMessage = "Unsuitable Audio Device!";

// Has22k, Has44k and SampleRate from the capabilities of WaveInCaps[DeviceIndex]: 44100 when
// the device offers 44.1 kHz stereo 16-bit, else 22050 when it offers 22.05 kHz, else 0.
void DetectSampleRate(ScopeState& s);

struct StartDevice {
  std::optional<std::string> message;  // shown before creation goes on
  std::string caption;                 // the main window's caption
};
// The main window's creation: device 0 selected, its capabilities read, the rate derived.
StartDevice SelectStartDevice(ScopeState& s, RecordingService& service);

struct DeviceList {
  std::vector<std::string> names;  // entry i is device i
  std::string text;                // the list's edit text: device 0's name
};
// The Settings window's creation: reads the capabilities of every device that has an entry
// in WaveInCaps (devices from 11 on are left out) and lists their names.
DeviceList FillDeviceList(ScopeState& s, RecordingService& service);

struct DeviceChange {
  std::optional<std::string> message;  // shown before the list and caption change
  std::optional<int> selectIndex;      // entry the list must select
  std::optional<std::string> caption;  // new main window caption; none when ignored
};
// A new entry chosen in the device list of `listCount` entries. An index outside the list
// (-1 for a typed text that matches no entry) is ignored: nothing changes.
DeviceChange ChangeDevice(ScopeState& s, RecordingService& service, int listIndex, int listCount);

// The "DC offset" box: switching off clears the offsets at once, switching on asks the
// capture for a new measurement.
void SetDcRemoval(ScopeState& s, bool ticked);

// The device list may change only while no capture runs.
bool DeviceListEnabled(const ScopeState& s);

}  // namespace vscope
