#pragma once

// Outputs that would overwrite the input, or each other, found before anything is written.
// Names are compared as files: a name that exists by its device and inode (so that "./a",
// "a" and a link to it are one file), one that does not yet exist by its resolved path.

#include <optional>
#include <span>
#include <string>

namespace vscope {

// The message for the first clash among the outputs, in their order, or nothing.
std::optional<std::string> FindOutputClash(const std::string& input,
                                           std::span<const std::string> outputs);

}  // namespace vscope
