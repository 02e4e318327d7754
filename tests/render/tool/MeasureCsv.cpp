/*
 * Reads the renderer's measurement CSV back for one frame. The first line is the header, and it
 * names the columns. Each later line is split on commas and keyed by those names, and rows of
 * other frames are skipped. Each matching row fills the record of the channel it names. The result
 * is given only when exactly two matching rows were read.
 */
#include "MeasureCsv.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vscope::testing {
namespace {

// Splits on every comma and does no quoting, so "a,,b" gives three fields. getline drops an empty
// field after a trailing comma.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) {
    fields.push_back(field);
  }
  return fields;
}

std::optional<double> Figure(const std::map<std::string, std::string>& row, const char* name) {
  const auto found = row.find(name);
  // A missing column or the text "none" gives no value. Any other text goes to stod, which throws
  // when it does not start with a number.
  if (found == row.end() || found->second == "none") {
    return std::nullopt;
  }
  return std::stod(found->second);
}

}  // namespace

std::optional<Measurements> ReadMeasureCsv(const std::filesystem::path& path, uint64_t frame) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) {
    return std::nullopt;
  }
  const std::vector<std::string> header = Fields(line);
  Measurements m;
  int found = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = Fields(line);
    std::map<std::string, std::string> row;
    // A row shorter than the header leaves its last columns out of the map. row["..."] then
    // inserts an empty string, and stoi, stoul or stoull throw on it.
    for (size_t i = 0; i < header.size() && i < fields.size(); ++i) {
      row[header[i]] = fields[i];
    }
    if (std::stoull(row["frame"]) != frame) {
      continue;
    }
    // The channel column counts from 1. A value of 0 wraps to the largest size_t, so at() throws
    // std::out_of_range rather than writing past the array.
    const auto channel = static_cast<size_t>(std::stoi(row["channel"]) - 1);
    ChannelMeasurement& c = m.channel.at(channel);
    m.sampleRate = static_cast<uint32_t>(std::stoul(row["rate"]));
    c.samples = std::stoi(row["samples"]);
    c.dcOffset = std::stoi(row["dc_offset"]);
    c.mean = std::stod(row["mean"]);
    c.rms = std::stod(row["rms"]);
    c.minimum = std::stoi(row["minimum"]);
    c.maximum = std::stoi(row["maximum"]);
    c.peakToPeak = std::stoi(row["peak_to_peak"]);
    c.clipped = row["clipped"] == "1";
    c.rmsDb = Figure(row, "rms_db");
    c.crest = Figure(row, "crest_factor");
    c.crossingHz = Figure(row, "crossing_hz");
    c.peakHz = Figure(row, "peak_hz");
    c.fundamentalDb = Figure(row, "fundamental_db");
    c.thdPercent = Figure(row, "thd_percent");
    c.thdDb = Figure(row, "thd_db");
    c.thdnPercent = Figure(row, "thdn_percent");
    c.thdnDb = Figure(row, "thdn_db");
    c.sinadDb = Figure(row, "sinad_db");
    ++found;
  }
  // A third row of the same frame makes the count 3 and so gives no result. Two rows naming the
  // same channel still count 2, and the second overwrites the first.
  return found == 2 ? std::optional(m) : std::nullopt;
}

}  // namespace vscope::testing
