#pragma once

#include <QFont>

namespace vscope {

// The window font (DejaVu Sans at 11 pixels) and the one of the larger panel labels (13).
QFont WindowFont();
QFont LargeLabelFont();

}  // namespace vscope
