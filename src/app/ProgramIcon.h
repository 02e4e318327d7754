#pragma once

#include <QIcon>

namespace vscope {

// The program's icon, built into the program: the window icon of the main and About windows.
QIcon ProgramIcon();

}  // namespace vscope
