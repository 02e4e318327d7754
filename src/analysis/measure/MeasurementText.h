#pragma once

// The measurements as text: rows for scripts (CSV with a header, or JSON lines) and the lines
// the Measurements window shows. The program and the renderer both write through here, so the
// same buffer reads the same everywhere.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/measure/Measurements.h"

namespace vscope {

enum class MeasureFormat { Csv, Json };

// The CSV header line, ending in a newline.
std::string MeasureCsvHeader();

// One line per channel of `frame`, each ending in a newline. Every number is written in full
// (the shortest text that reads back as the same double); a figure without meaning is "none"
// in CSV and null in JSON.
std::string MeasureRows(MeasureFormat format, uint64_t frame, const Measurements& m);

// One line of the Measurements window: what is measured, then each channel's figure rounded
// for reading, with its unit ("none" where the figure has no meaning).
struct MeasurementLine {
  std::string label;
  std::string channel1;
  std::string channel2;
};

std::vector<MeasurementLine> MeasurementLines(const Measurements& m);

}  // namespace vscope
