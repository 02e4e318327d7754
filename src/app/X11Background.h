#pragma once

#include <cstdint>

class QWidget;

namespace vscope {

// Gives a top-level window's X11 window a background colour. When a window grows, the X server
// shows the new part at once, before the program can draw it: with Qt's default (no
// background) that part is black until the next paint lands; with a background it is that
// colour. Does nothing on other platforms. `rgb` is 0xRRGGBB.
void SetX11Background(QWidget* window, uint32_t rgb);

}  // namespace vscope
