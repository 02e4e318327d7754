#pragma once

// The recording layer: the classic polled wave-in operations over a device set chosen at
// start (real ALSA inputs, simulated test signals, a WAV file, or none). No operation calls
// back into the caller; a reader polls each header's dwBytesRecorded.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capture/recording/WaveTypes.h"

namespace vscope {

class RecordingService {
 public:
  virtual ~RecordingService() = default;

  // Number of recording devices, numbered from 0; 0 means none.
  virtual uint32_t waveInGetNumDevs() = 0;
  virtual MMRESULT waveInGetDevCapsA(uint32_t uDeviceID, WAVEINCAPSA* pwic, uint32_t cbwic) = 0;
  // Opens a device for the format; on success the handle is written to *phwi.
  virtual MMRESULT waveInOpen(HWAVEIN* phwi, uint32_t uDeviceID, const WAVEFORMATEX* pwfx,
                              uintptr_t dwCallback, uintptr_t dwInstance, uint32_t fdwOpen) = 0;
  virtual MMRESULT waveInPrepareHeader(HWAVEIN hwi, WAVEHDR* pwh, uint32_t cbwh) = 0;
  // Queues a buffer; queued buffers are filled in queue order.
  virtual MMRESULT waveInAddBuffer(HWAVEIN hwi, WAVEHDR* pwh, uint32_t cbwh) = 0;
  // Starts recording; repeating it while running does no harm.
  virtual MMRESULT waveInStart(HWAVEIN hwi) = 0;
  // Stops recording and returns every queued buffer.
  virtual MMRESULT waveInReset(HWAVEIN hwi) = 0;
  virtual MMRESULT waveInUnprepareHeader(HWAVEIN hwi, WAVEHDR* pwh, uint32_t cbwh) = 0;
  virtual MMRESULT waveInClose(HWAVEIN hwi) = 0;

  // Blocks until a queued buffer of the device completes or the timeout passes, so that a
  // polling reader does not have to spin. Returns at once when a buffer is already complete.
  virtual void WaitForRecorded(HWAVEIN hwi, std::chrono::milliseconds timeout) = 0;

  // A descriptor that turns readable whenever a buffer of an open device completes, for a
  // reader that sleeps in an event loop of its own rather than in WaitForRecorded; -1 when the
  // service has none. The reader clears it with ClearCompletion before it looks at the buffers.
  virtual int CompletionDescriptor() { return -1; }
  virtual void ClearCompletion() {}
};

// Interleaved stereo 16-bit frames (channel 1 first) from one opened input.
class FrameSource {
 public:
  struct ReadResult {
    size_t frames = 0;    // frames written to the destination
    bool failed = false;  // the input is gone for good; no further Read will deliver
  };
  virtual ~FrameSource() = default;
  // Reads up to `frames` frames into dst. A live input waits for data: never for much longer
  // than 50 ms, or, for an input whose Interrupt ends a wait, never much longer than the asked
  // frames take to arrive plus 50 ms.
  virtual ReadResult Read(int16_t* dst, size_t frames) = 0;
  // From another thread: makes a Read that waits, or the next one to start, return at once
  // with what it has, so that a reset or close need not wait for it. An input whose reads never
  // wait longer than 50 ms keeps the default.
  virtual void Interrupt() {}
};

// What differs between the kinds of input: the device list and how one is opened.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Capability records; the index is the device number.
  virtual std::vector<WAVEINCAPSA> ListDevices() = 0;
  // Reads device `device` of the latest listing again, as it is now: a device that was busy
  // when it was listed may record now, or the reverse. `caps` arrives holding the listed record
  // and is updated in place; the device keeps its number. A backend whose devices cannot change
  // keeps the default, which leaves the listed record as it is. An error result means the device
  // is gone; the caller then keeps what it had.
  virtual MMRESULT ProbeDevice(uint32_t /*device*/, WAVEINCAPSA& /*caps*/) {
    return MMSYSERR_NOERROR;
  }
  // Opens device `device` for the format, or returns an error result.
  virtual MMRESULT OpenSource(uint32_t device, const WAVEFORMATEX& format,
                              std::unique_ptr<FrameSource>& source) = 0;
};

}  // namespace vscope
