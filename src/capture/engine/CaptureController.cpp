#include "capture/engine/CaptureController.h"

namespace vscope {

CaptureController::CaptureController(ScopeState& state, CaptureEngine& engine)
    : s_(state), engine_(engine) {}

CaptureController::ClickResult CaptureController::Click() {
  if (s_.Recording) {
    StopBranch();
    return {ClickAction::Stopped, std::nullopt};
  }
  // A second click right after STOP arrives while the stopped run is still finishing its pass;
  // a new run there would queue the same headers at a second device.
  if (runActive_ || engine_.DeviceOpen()) {
    return {ClickAction::Ignored, std::nullopt};
  }
  if (s_.SampleRate != 22050 && s_.SampleRate != 44100) {
    return {ClickAction::Refused, NoSampleRateMessage};
  }
  view_.caption = "STOP";
  s_.Recording = true;
  view_.deviceListEnabled = false;
  return {ClickAction::RunCapture, std::nullopt};
}

void CaptureController::StopForClose() {
  if (s_.Recording) {
    StopBranch();
  }
}

void CaptureController::StopBranch() {
  view_.colour = CaptionColour::BlackText;
  view_.caption = "START";
  s_.Recording = false;
  view_.deviceListEnabled = true;
}

std::optional<std::string> CaptureController::RunCapture() {
  if (runActive_) {
    return std::nullopt;
  }
  runActive_ = true;
  std::optional<std::string> message;
  switch (engine_.Start()) {
    case CaptureEngine::StartResult::Started:
      while (s_.Recording) {
        engine_.Pass();
      }
      engine_.Stop();
      break;
    case CaptureEngine::StartResult::OpenFailed:
      message = OpenFailedMessage;
      break;
    case CaptureEngine::StartResult::UnsupportedRate:
      // Nothing was opened, so the button goes back to its stopped state.
      message = NoSampleRateMessage;
      s_.Recording = false;
      view_.caption = "START";
      view_.deviceListEnabled = true;
      break;
    case CaptureEngine::StartResult::AlreadyOpen:
      break;
  }
  runActive_ = false;
  return message;
}

void CaptureController::TimerTick() {
  if (!s_.Recording) {
    return;
  }
  view_.colour =
      view_.colour == CaptionColour::BlackText ? CaptionColour::RedText : CaptionColour::BlackText;
}

}  // namespace vscope
