#pragma once

namespace vscope {

// True when the program shows its windows natively on a Wayland compositor that draws their
// title bars itself on request (xdg-decoration, as KWin offers it): Qt then asks it to and draws
// none of its own. Asked of the compositor once, at the first call.
bool CompositorDrawsTitleBars();

}  // namespace vscope
