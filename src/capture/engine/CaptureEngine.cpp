#include "capture/engine/CaptureEngine.h"

#include "analysis/WindowExtraction.h"
#include "state/Rounding.h"

namespace vscope {
namespace {

bool IsCaptureRate(uint32_t rate) {
  return rate == 22050 || rate == 44100;
}

}  // namespace

CaptureEngine::CaptureEngine(ScopeState& state, RecordingService& service)
    : s_(state), service_(service) {}

CaptureEngine::~CaptureEngine() {
  // The device must not go on writing into the capture memory after its engine is gone.
  Stop();
}

CaptureEngine::StartResult CaptureEngine::Start() {
  if (DeviceOpen()) {
    return StartResult::AlreadyOpen;
  }
  if (!IsCaptureRate(s_.SampleRate)) {
    return StartResult::UnsupportedRate;
  }
  s_.BufferBytes = nearest(static_cast<double>(s_.SampleRate * 4u) / 10.0);
  s_.Recording = true;

  s_.WaveFormat = std::make_unique<WAVEFORMATEX>();
  auto cell = std::make_unique<HWAVEIN>(nullptr);
  WAVEFORMATEX& f = *s_.WaveFormat;
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 2;
  f.nSamplesPerSec = s_.SampleRate;
  f.nAvgBytesPerSec = s_.SampleRate * 4;
  f.nBlockAlign = 4;
  f.wBitsPerSample = 16;
  f.cbSize = 0;
  s_.WaveHdrSize = 32;
  const auto hdrSize = static_cast<uint32_t>(s_.WaveHdrSize);

  if (service_.waveInOpen(cell.get(), static_cast<uint32_t>(s_.DeviceIndex), &f, 0, 0,
                          CALLBACK_NULL) != MMSYSERR_NOERROR) {
    s_.WaveFormat.reset();
    return StartResult::OpenFailed;
  }
  handleCell_ = std::move(cell);
  s_.WaveInHandle = *handleCell_;

  s_.CaptureMemory.resize(static_cast<size_t>(s_.SampleRate) * 4);
  for (int k = 0; k < BufferCount; ++k) {
    WAVEHDR& h = s_.WaveHeaders[k];
    h.lpData = reinterpret_cast<char*>(s_.CaptureMemory.data() + k * s_.BufferBytes);
    h.dwBufferLength = static_cast<uint32_t>(s_.BufferBytes);
    h.dwBytesRecorded.store(0);
    h.dwUser = 0;
    h.dwFlags = 0;
    h.dwLoops = 0;
    h.lpNext = nullptr;
    h.reserved = 0;
    service_.waveInPrepareHeader(s_.WaveInHandle, &h, hdrSize);
    service_.waveInAddBuffer(s_.WaveInHandle, &h, hdrSize);
    queueOrder_[k] = k;
  }
  service_.waveInStart(s_.WaveInHandle);
  return StartResult::Started;
}

bool CaptureEngine::IsFull(int k) const {
  const uint32_t recorded = s_.WaveHeaders[k].dwBytesRecorded.load(std::memory_order_acquire);
  return recorded == static_cast<uint32_t>(s_.BufferBytes);
}

void CaptureEngine::Pass() {
  if (!DeviceOpen()) {
    return;
  }
  s_.ReadyBuffer = -1;
  if (pump_) {
    pump_();
  }
  // Sleeps until the device completes a buffer instead of polling on a fixed beat.
  service_.WaitForRecorded(s_.WaveInHandle, passWait_);

  // The newest audio, not the highest number: after a late pass at the ring's wrap buffer 0
  // can be newer than buffer 9.
  if (const int newest = NewestFullPosition(); newest >= 0) {
    s_.ReadyBuffer = queueOrder_[newest];
  }
  if (s_.ReadyBuffer >= 0) {
    ExtractWindow(s_);
    if (onFrame_) {
      onFrame_();
    }
    ++framesShown_;
  }
  // The measurement waits for a buffer whose predecessor in the ring is of this run.
  if (!s_.DcMeasured && s_.ReadyBuffer > 0 && s_.DcRemoval) {
    ExtractWindow(s_);
    MeasureDcOffset(s_);
    s_.DcMeasured = true;
  }
  // Tested afresh: a buffer that completed since the ready scan goes back too, unshown.
  RequeueUpTo(NewestFullPosition());
}

int CaptureEngine::NewestFullPosition() const {
  for (int position = BufferCount - 1; position >= 0; --position) {
    if (IsFull(queueOrder_[position])) {
      return position;
    }
  }
  return -1;
}

void CaptureEngine::RequeueUpTo(int newest) {
  // Those handed back go behind the ones still at the device, keeping their own order, so the
  // ring stays in time order and the buffer before the ready one is always the audio before it.
  // A buffer the device returned short never counts as full and stays where it is.
  std::array<int, BufferCount> order{};
  int waiting = 0;
  std::array<int, BufferCount> handedBack{};
  int handed = 0;
  const auto hdrSize = static_cast<uint32_t>(s_.WaveHdrSize);
  for (int position = 0; position < BufferCount; ++position) {
    const int k = queueOrder_[position];
    if (position > newest || !IsFull(k)) {
      order[waiting++] = k;
      continue;
    }
    if (k != s_.ReadyBuffer) {
      ++droppedBuffers_;
    }
    s_.WaveHeaders[k].dwBytesRecorded.store(0);
    service_.waveInAddBuffer(s_.WaveInHandle, &s_.WaveHeaders[k], hdrSize);
    service_.waveInStart(s_.WaveInHandle);
    handedBack[handed++] = k;
  }
  for (int i = 0; i < handed; ++i) {
    order[waiting + i] = handedBack[i];
  }
  queueOrder_ = order;
}

void CaptureEngine::Stop() {
  if (!DeviceOpen()) {
    return;
  }
  const auto hdrSize = static_cast<uint32_t>(s_.WaveHdrSize);
  service_.waveInReset(s_.WaveInHandle);
  for (int k = 0; k < BufferCount; ++k) {
    service_.waveInUnprepareHeader(s_.WaveInHandle, &s_.WaveHeaders[k], hdrSize);
  }
  service_.waveInClose(s_.WaveInHandle);
  s_.WaveFormat.reset();
  handleCell_.reset();
}

}  // namespace vscope
