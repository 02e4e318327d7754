#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/ScaleSliders.h"

namespace vscope {

// Applies the slider positions stored in the program's INI file (ScalesIniLocation: beside the
// program, or in the user's configuration folder for a program in a system folder; section
// "Scales", keys "AX", "AY", "FX", "FY", in this order). A position that is missing or unreadable
// counts as 1; the sliders clamp out-of-range positions themselves. Each slider is set before the
// next key is read. Reading never fails.
void LoadScales(const ScaleSliders& sliders, std::string_view programPath);

struct ScaleSaveError {
  std::string message;  // "Unable to write to <INI path>"
};

// Writes the four slider positions into the program's INI file, making its configuration folder
// first where the file goes there, one key at a time in the order "AX", "AY", "FX", "FY", each a
// separate update of the file. Stops at the first write that fails and returns its error; keys
// written before it keep their new values.
[[nodiscard]] std::optional<ScaleSaveError> SaveScales(const ScaleSliders& sliders,
                                                       std::string_view programPath);

}  // namespace vscope
