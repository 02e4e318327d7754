#pragma once

#include <cstdint>

namespace vscope {

// One scale slider as the stored positions see it. The window's slider widgets implement it.
class SliderControl {
 public:
  virtual ~SliderControl() = default;
  virtual int32_t Position() const = 0;
  // Moves the slider to the position clamped to its range. Only when the clamped position
  // differs from the current one does the slider's change handler run, before this returns.
  virtual void SetPosition(int32_t position) = 0;
};

// The four scale sliders of the main window.
struct ScaleSliders {
  SliderControl& TBarAX;
  SliderControl& TBarAY;
  SliderControl& TBarFX;
  SliderControl& TBarFY;
};

}  // namespace vscope
