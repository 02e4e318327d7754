#pragma once

namespace vscope {

// The ticked state of the main window's channel check boxes, read when a plot is drawn: the
// boxes themselves are the setting, the scope state keeps no copy.
struct CheckBoxStates {
  bool CheckBoxA1 = true;  // channel 1 in the time plot
  bool CheckBoxA2 = true;  // channel 2 in the time plot
  bool CheckBoxF1 = true;  // channel 1 in the spectrum plot
  bool CheckBoxF2 = true;  // channel 2 in the spectrum plot
};

}  // namespace vscope
