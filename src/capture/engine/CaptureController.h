#pragma once

// The START/STOP button and the flashing timer as plain state: the window shows View() after
// each call and runs RunCapture when a click asks for it.

#include <optional>
#include <string>

#include "capture/engine/CaptureEngine.h"
#include "state/ScopeState.h"

namespace vscope {

// The caption colour starts as whatever the toolkit uses for window text, which is neither
// black nor red, so the first tick of a run turns it black.
enum class CaptionColour { WindowText, BlackText, RedText };

struct StartButtonView {
  std::string caption = "START";
  CaptionColour colour = CaptionColour::WindowText;
  bool deviceListEnabled = true;
};

class CaptureController {
 public:
  enum class ClickAction {
    RunCapture,  // start branch taken: call RunCapture now
    Stopped,     // stop branch taken: the running loop ends after its pass
    Ignored,     // the previous run has not finished stopping yet
    Refused,     // no usable sample rate; see `message`
  };
  struct ClickResult {
    ClickAction action;
    std::optional<std::string> message;
  };

  CaptureController(ScopeState& state, CaptureEngine& engine);

  ClickResult Click();
  // The window's close query: stops a capture exactly as a click on STOP does (also one whose
  // device refused to open), so that a close refused afterwards leaves the button, the device
  // list and the timer as STOP leaves them. Nothing to do while stopped.
  void StopForClose();
  // The whole run: start, passes while Recording, stop. Returns the message to show when the
  // device could not be opened (Recording then stays true until the next click).
  std::optional<std::string> RunCapture();
  void TimerTick();

  const StartButtonView& View() const { return view_; }
  // A run is between its start and the end of its stop sequence.
  bool RunActive() const { return runActive_; }

 private:
  void StopBranch();

  ScopeState& s_;
  CaptureEngine& engine_;
  StartButtonView view_;
  bool runActive_ = false;
};

}  // namespace vscope
