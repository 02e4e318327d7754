#pragma once

// The rows of --measure, gathered frame by frame and written once the render has ended: to a
// file that appears whole or not at all, or to standard output.

#include <optional>
#include <string>

#include "analysis/measure/MeasurementText.h"

namespace vscope {

class MeasureOutput {
 public:
  MeasureOutput(std::string path, MeasureFormat format);

  void Add(uint64_t frame, const Measurements& m);
  // Returns the reason the rows could not be written.
  std::optional<std::string> Write() const;

 private:
  std::string path_;
  MeasureFormat format_;
  std::string rows_;
};

}  // namespace vscope
