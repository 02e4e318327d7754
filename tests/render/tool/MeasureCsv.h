#pragma once

// The renderer's --measure CSV read back into the measurement records it was written from.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "analysis/measure/Measurements.h"

namespace vscope::testing {

// Both channels' rows of `frame`; none when the file lacks them.
std::optional<Measurements> ReadMeasureCsv(const std::filesystem::path& path, uint64_t frame);

}  // namespace vscope::testing
