#include "render/Replay.h"

#include <array>
#include <utility>

#include "capture/engine/CaptureEngine.h"
#include "capture/engine/DeviceSelection.h"
#include "capture/recording/QueuedRecordingService.h"
#include "display/ClientPaint.h"
#include "display/FramePipeline.h"
#include "display/SpectrumPlot.h"
#include "display/TimePlot.h"
#include "state/ScaleDefaults.h"
#include "state/ScaleTables.h"

namespace vscope {
namespace {

ReplayResult Failure(std::string error) {
  ReplayResult result;
  result.error = std::move(error);
  return result;
}

// The main window's first show: every slider whose stored position differs from 1 runs its
// change handler, in the order the positions are read. Nothing is laid out yet, so the
// redraws only update the scales and counts; the first paint draws the picture.
void ApplySliderPositions(ScopeState& s, Surface& window, const RenderSettings& settings) {
  const std::array<std::pair<ScaleSlider, int32_t>, 4> positions = {{
      {ScaleSlider::TimeBase, settings.timeBase},
      {ScaleSlider::TimeAmp, settings.timeAmp},
      {ScaleSlider::FreqSpan, settings.span},
      {ScaleSlider::FreqAmp, settings.freqAmp},
  }};
  for (const auto& [slider, position] : positions) {
    if (position == 1) {
      continue;
    }
    ApplySliderPosition(s, slider, position);
    if (slider == ScaleSlider::TimeBase || slider == ScaleSlider::TimeAmp) {
      RedrawTimePlot(s, window, settings.boxes);
    } else {
      RedrawFreqPlot(s, window, settings.boxes);
    }
  }
}

}  // namespace

std::optional<ReplayInput> OpenReplayInput(const std::string& path,
                                           const ConversionChoice& conversion,
                                           const RenderSettings& settings, std::string& error) {
  ReplayInput input;
  input.path = path;
  input.backend = AudioFileBackend::Open(path, conversion, error);
  if (!input.backend) {
    return std::nullopt;
  }
  if (!settings.frame) {
    // Every frame to the end, or the last one: as far as the file goes.
    input.last = input.backend->WholeBuffers();
    if (input.last) {
      *input.last -= 1;
    }
    input.first = settings.firstFrame.value_or(input.last.value_or(0));
    return input;
  }
  input.last = *settings.frame;
  input.first = settings.firstFrame.value_or(*settings.frame);
  if (!input.backend->HoldsWholeBuffers(*input.last + 1)) {
    const std::string option = settings.firstFrame ? "--frames " + std::to_string(input.first) +
                                                         ":" + std::to_string(*input.last)
                                                   : "--frame " + std::to_string(*input.last);
    const std::optional<uint64_t> buffers = input.backend->WholeBuffers();
    if (!buffers) {
      error = path + ": the file can no longer be read";
      return std::nullopt;
    }
    error = option + " is beyond the file: " + path + " holds the whole buffers 0 to " +
            std::to_string(*buffers - 1);
    return std::nullopt;
  }
  return input;
}

ReplayResult Replay(ReplayInput input, const RenderSettings& settings, TextPainter& text,
                    const ReplayHooks& hooks) {
  const std::string& path = input.path;
  const std::optional<uint64_t> last = input.last;
  // The service owns the file from here on; it tells how long the file is once it is known.
  const AudioFileBackend& file = *input.backend;
  QueuedRecordingService service(std::move(input.backend), QueuedRecordingService::Filling::Manual);

  ReplayResult result;
  result.state = std::make_unique<ScopeState>();
  ScopeState& s = *result.state;
  Surface& window = result.window;
  window.SetTextPainter(&text);

  // The main window's creation.
  s.SyncCh1 = true;
  if (const StartDevice device = SelectStartDevice(s, service); device.message) {
    return Failure(path + ": " + *device.message);
  }
  SetScaleDefaults(s);

  ApplySliderPositions(s, window, settings);

  window.SetScale(settings.scale);
  window.Resize(settings.width, settings.height);
  PaintClientArea(s, window, kPanelTimeWidth, settings.boxes);

  // The Settings window's choices, made before START.
  s.SyncCh1 = settings.syncCh1;
  s.SyncCh2 = settings.syncCh2;
  if (settings.dcRemoval) {
    SetDcRemoval(s, true);
  }

  CaptureEngine engine(s, service);
  engine.SetFrameHandler([&] { ProcessFrame(s, window, settings.boxes); });
  engine.SetPassWait(std::chrono::milliseconds(0));
  s.Recording = true;
  if (engine.Start() != CaptureEngine::StartResult::Started) {
    return Failure(path + ": the file could not be opened as a recording device");
  }
  // One buffer completes before each pass, so pass k shows the file's buffer k, which the
  // ring holds as buffer k mod 10.
  for (uint64_t k = 0; !last || k <= *last; ++k) {
    if (service.CompleteBuffers(s.WaveInHandle, 1) != 1) {
      return Failure(path + ": buffer " + std::to_string(k) + " could not be read");
    }
    // A buffer that runs past the end of the audio is no frame: the one before was the last.
    if (const std::optional<uint64_t> whole = file.WholeBuffers(); whole && k >= *whole) {
      if (last) {
        return Failure(path + ": buffer " + std::to_string(k) + " could not be read");
      }
      break;
    }
    engine.Pass();
    if (engine.FramesShown() != k + 1) {
      return Failure(path + ": a buffer was not drawn as its own frame");
    }
    if (hooks.afterPass) {
      hooks.afterPass(k, last);
    }
    if (k >= input.first && hooks.onFrame) {
      if (auto error = hooks.onFrame(k, s, window)) {
        return Failure(*error);
      }
    }
  }
  // STOP after that pass: the device closes; the picture and the state stay as they are.
  s.Recording = false;
  engine.Stop();
  return result;
}

}  // namespace vscope
