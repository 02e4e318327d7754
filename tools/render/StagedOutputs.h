#pragma once

// Output files written so that a failure leaves no half file: each is written in full to a
// new file beside its destination, and only when all are staged do they take their names.
// What is staged and not committed is removed when the object goes.

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vscope {

class StagedOutputs {
 public:
  StagedOutputs() = default;
  StagedOutputs(const StagedOutputs&) = delete;
  StagedOutputs& operator=(const StagedOutputs&) = delete;
  ~StagedOutputs();

  // Writes the bytes to a new file in the destination's folder; returns the reason it
  // failed, naming `path`.
  std::optional<std::string> Stage(const std::string& path, std::span<const char> bytes);
  // Gives every staged file its destination's name, replacing what was there.
  std::optional<std::string> Commit();

 private:
  struct Staged {
    std::string temporary;
    std::string destination;
  };
  std::vector<Staged> staged_;
};

}  // namespace vscope
