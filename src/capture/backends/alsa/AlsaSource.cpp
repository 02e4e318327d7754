#include "capture/backends/alsa/AlsaSource.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "capture/backends/alsa/AlsaPcm.h"

namespace vscope {
namespace {

using Clock = std::chrono::steady_clock;

// One period per 100 ms capture buffer: the device (and a sound server behind it) wakes the
// reader once per buffer rather than several times, and a completed buffer still waits in the
// device no longer than it takes to record. The ring holds four periods, enough for the reader
// thread to be late without losing the stream.
constexpr unsigned kPeriodMicros = 100000;
constexpr unsigned kRingMicros = 400000;
constexpr auto kLongestWait = std::chrono::milliseconds(50);
// Errors in a row, with no frame in between, after which the device counts as gone.
constexpr int kMaxErrorsInRow = 8;

MMRESULT Configure(snd_pcm_t* pcm, unsigned rate) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  if (snd_pcm_hw_params_any(pcm, hw) < 0 ||
      snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE) < 0 ||
      snd_pcm_hw_params_set_channels(pcm, hw, 2) < 0 ||
      snd_pcm_hw_params_set_rate(pcm, hw, rate, 0) < 0) {
    return WAVERR_BADFORMAT;
  }
  // Period and ring sizes are wishes; a device that cannot meet them keeps its own.
  unsigned period = kPeriodMicros;
  unsigned ring = kRingMicros;
  int dir = 0;
  snd_pcm_hw_params_set_period_time_near(pcm, hw, &period, &dir);
  dir = 0;
  snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &ring, &dir);
  int err = snd_pcm_hw_params(pcm, hw);
  if (err >= 0) {
    err = snd_pcm_prepare(pcm);
  }
  if (err == -EINVAL) {
    return WAVERR_BADFORMAT;  // the device cannot combine the format with any ring size
  }
  return err < 0 ? OpenErrorResult(err) : MMSYSERR_NOERROR;
}

class AlsaSource final : public FrameSource {
 public:
  explicit AlsaSource(PcmHandle pcm) : pcm_(std::move(pcm)) {}

  ReadResult Read(int16_t* dst, size_t frames) override {
    if (failed_) {
      return {0, true};
    }
    if (frames == 0) {
      return {};
    }
    const auto deadline = Clock::now() + kLongestWait;
    bool deviceSaidReady = false;
    for (;;) {
      if (snd_pcm_state(pcm_.get()) == SND_PCM_STATE_PREPARED) {
        snd_pcm_start(pcm_.get());
      }
      const snd_pcm_sframes_t got =
          snd_pcm_readi(pcm_.get(), dst, static_cast<snd_pcm_uframes_t>(frames));
      if (got > 0) {
        errorsInRow_ = 0;
        return {static_cast<size_t>(got), false};
      }
      if (got < 0 && got != -EAGAIN && !Recover(static_cast<int>(got))) {
        return {0, true};
      }
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) {
        return {};
      }
      if ((got == 0 || got == -EAGAIN) && deviceSaidReady) {
        // A poll that reports readiness without readable frames must not turn this loop
        // into a spin: pause briefly before polling again.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      const auto leftMs = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      const int waited = snd_pcm_wait(pcm_.get(), static_cast<int>(leftMs));
      deviceSaidReady = waited > 0;
      if (waited < 0 && !Recover(waited)) {
        return {0, true};
      }
    }
  }

 private:
  // Restarts the stream after an overrun or a suspend; a device that has gone away, or one
  // that keeps failing, ends the source for good.
  bool Recover(int err) {
    const bool gone =
        err == -ENODEV || err == -EBADFD || snd_pcm_state(pcm_.get()) == SND_PCM_STATE_DISCONNECTED;
    failed_ = gone || ++errorsInRow_ > kMaxErrorsInRow || snd_pcm_recover(pcm_.get(), err, 1) < 0;
    return !failed_;
  }

  PcmHandle pcm_;
  int errorsInRow_ = 0;
  bool failed_ = false;
};

}  // namespace

MMRESULT OpenAlsaSource(const std::string& pcmName, const WAVEFORMATEX& format,
                        std::unique_ptr<FrameSource>& source) {
  if (!IsStereo16Pcm(format)) {
    return WAVERR_BADFORMAT;
  }
  PcmHandle pcm;
  const int err = OpenCapturePcm(pcmName, pcm);
  if (err < 0) {
    return OpenErrorResult(err);
  }
  const MMRESULT configured = Configure(pcm.get(), format.nSamplesPerSec);
  if (configured != MMSYSERR_NOERROR) {
    return configured;
  }
  source = std::make_unique<AlsaSource>(std::move(pcm));
  return MMSYSERR_NOERROR;
}

}  // namespace vscope
