#pragma once

// Outputs that would overwrite the input, or each other, found before anything is written.
// Names are compared as files: a name that exists by its device and inode (so that "./a",
// "a" and a link to it are one file), one that does not yet exist by its resolved path.

#include <optional>
#include <span>
#include <string>
#include <unordered_map>

namespace vscope {

// The outputs met so far, for a render whose outputs are named one frame at a time.
class OutputClashes {
 public:
  explicit OutputClashes(std::string input);
  // The message when `output` is the input or an output added before; else it is added.
  std::optional<std::string> Add(const std::string& output);

 private:
  std::string input_;
  std::unordered_map<std::string, std::string> seen_;  // the file's identity, its first name
};

// The message for the first clash among the outputs, in their order, or nothing.
std::optional<std::string> FindOutputClash(const std::string& input,
                                           std::span<const std::string> outputs);

}  // namespace vscope
