#pragma once

// A capture run as the window makes it, on a real server's tone: the capture engine records
// the selected device, and each frame is looked at for the tones.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/recording/RecordingService.h"
#include "realaudio/Tone.h"
#include "state/ScopeState.h"

namespace vscope::testing {

// What one frame showed of the tone.
struct FrameLook {
  int peakBin1 = 0;
  int peakBin2 = 0;
  float peak1 = 0;
  float peak2 = 0;
  int32_t trigger1 = 0;
  int32_t trigger2 = 0;
  double spacing1 = 0;  // mean distance of the rising crossings from the trigger on
  double spacing2 = 0;
};

// Finds the triggers and computes the spectra of the frame in the channel windows, and looks at
// them.
FrameLook AnalyseFrame(ScopeState& s);

struct EngineRun {
  bool started = false;
  uint64_t completed = 0;  // buffers the device completed in the counted time
  std::vector<FrameLook> frames;
};

// Records device s.DeviceIndex at s.SampleRate through the capture engine, with a time base of
// one buffer and a trigger on each channel: half a second to settle, then `counted` of frames.
EngineRun RunEngine(ScopeState& s, RecordingService& service, std::chrono::milliseconds counted);

// A device completes ten buffers a second; the engine shows nearly all of them (one it could
// not get to in time is dropped, not queued up). For a run of three counted seconds.
void ExpectAboutTenFramesASecond(const EngineRun& run);

// How many frames miss `tone` (the spectrum's peak at the tone's bin, within one, on each
// channel, at its level); each one is described in `report`.
size_t FramesMissingTone(const std::vector<FrameLook>& frames, const TonePair& tone, uint32_t rate,
                         int fftSize, std::string& report);

}  // namespace vscope::testing
