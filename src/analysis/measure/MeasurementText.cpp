/*
 * Turns a Measurements pair into text in two forms: rows for scripts, as CSV or JSON lines, and
 * labelled lines for the Measurements window. The CSV header and every row walk the same Columns()
 * table in the same order, so a column added there appears in the header and in both row formats,
 * aligned. Row values are written with Exact, the shortest text that reads back as the same
 * double. Window lines come from a separate table that rounds each figure with Rounded and appends
 * its unit. Both tables are function-local statics, built on first use.
 */
#include "analysis/measure/MeasurementText.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <functional>
#include <optional>

namespace vscope {
namespace {

using Figure = std::optional<double>;

// A column: its name in the rows for scripts and how to read it from a channel's record.
struct Column {
  const char* name;
  std::function<Figure(const ChannelMeasurement&)> read;
};

// The order here is the order of the CSV columns after frame,channel,rate and of the JSON keys.
// Integer fields are widened to double, and clipped is read as 1 or 0.
const std::vector<Column>& Columns() {
  static const std::vector<Column> kColumns = {
      {"samples", [](const auto& m) { return Figure(m.samples); }},
      {"dc_offset", [](const auto& m) { return Figure(m.dcOffset); }},
      {"mean", [](const auto& m) { return Figure(m.mean); }},
      {"rms", [](const auto& m) { return Figure(m.rms); }},
      {"rms_db", [](const auto& m) { return m.rmsDb; }},
      {"minimum", [](const auto& m) { return Figure(m.minimum); }},
      {"maximum", [](const auto& m) { return Figure(m.maximum); }},
      {"peak_to_peak", [](const auto& m) { return Figure(m.peakToPeak); }},
      {"crest_factor", [](const auto& m) { return m.crest; }},
      {"clipped", [](const auto& m) { return Figure(m.clipped ? 1.0 : 0.0); }},
      {"crossing_hz", [](const auto& m) { return m.crossingHz; }},
      {"peak_hz", [](const auto& m) { return m.peakHz; }},
      {"fundamental_db", [](const auto& m) { return m.fundamentalDb; }},
      {"thd_percent", [](const auto& m) { return m.thdPercent; }},
      {"thd_db", [](const auto& m) { return m.thdDb; }},
      {"thdn_percent", [](const auto& m) { return m.thdnPercent; }},
      {"thdn_db", [](const auto& m) { return m.thdnDb; }},
      {"sinad_db", [](const auto& m) { return m.sinadDb; }},
  };
  return kColumns;
}

// With no format given, std::to_chars writes the shortest round-trip form, so 0.1 becomes "0.1"
// rather than "0.10000000000000001". On any conversion error the text is "none", as for an empty
// figure.
std::string Exact(double value) {
  std::array<char, 32> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() ? std::string(text.data(), end) : std::string("none");
}

// An empty figure gives "none". Otherwise the value is printed with fixed decimals and the unit
// appended, so rmsDb -6.0206 with 2 decimals and " dB" gives "-6.02 dB". snprintf truncates to the
// 64-byte array rather than writing past it.
std::string Rounded(const Figure& value, int decimals, const char* unit) {
  if (!value) {
    return "none";
  }
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.*f%s", decimals, *value, unit);
  return text.data();
}

}  // namespace

std::string MeasureCsvHeader() {
  // These three leading names match the three values each row starts with.
  std::string header = "frame,channel,rate";
  for (const Column& column : Columns()) {
    header += ",";
    header += column.name;
  }
  return header + "\n";
}

// Always writes two rows, channel 0 numbered 1 and channel 1 numbered 2. For frame 7 at 44100 Hz,
// the start of channel 1's row is "7,1,44100" in CSV and {"frame":7,"channel":1,"rate":44100 in
// JSON. Each column then adds its value, or a key and value.
std::string MeasureRows(MeasureFormat format, uint64_t frame, const Measurements& m) {
  std::string rows;
  for (int c = 0; c < 2; ++c) {
    const ChannelMeasurement& channel = m.channel[static_cast<size_t>(c)];
    const std::string head =
        std::to_string(frame) + (format == MeasureFormat::Csv ? "," : ",\"channel\":") +
        std::to_string(c + 1) + (format == MeasureFormat::Csv ? "," : ",\"rate\":") +
        std::to_string(m.sampleRate);
    rows += format == MeasureFormat::Csv ? head : "{\"frame\":" + head;
    for (const Column& column : Columns()) {
      const Figure value = column.read(channel);
      if (format == MeasureFormat::Csv) {
        // In CSV an empty figure is the word none, so each row keeps one field per header column.
        rows += "," + (value ? Exact(*value) : std::string("none"));
      } else if (std::string_view(column.name) == "clipped") {
        // JSON writes clipped as a boolean taken from the record itself, not the 1 or 0 the column
        // reads.
        rows += ",\"clipped\":" + std::string(channel.clipped ? "true" : "false");
      } else {
        // In JSON an empty figure is the unquoted literal null.
        rows += ",\"" + std::string(column.name) + "\":" + (value ? Exact(*value) : "null");
      }
    }
    rows += format == MeasureFormat::Csv ? "\n" : "}\n";
  }
  return rows;
}

// Builds one line per kShown entry, in table order, with channel 0's text as channel1 and channel
// 1's as channel2. The integer fields (DC offset, minimum, maximum, peak-to-peak) are printed with
// std::to_string, unrounded and without a unit. The sample count has no line here.
std::vector<MeasurementLine> MeasurementLines(const Measurements& m) {
  struct Shown {
    const char* label;
    std::function<std::string(const ChannelMeasurement&)> text;
  };
  static const std::vector<Shown> kShown = {
      {"Mean (DC)", [](const auto& c) { return Rounded(c.mean, 1, ""); }},
      {"DC offset removed", [](const auto& c) { return std::to_string(c.dcOffset); }},
      {"RMS", [](const auto& c) { return Rounded(c.rms, 1, ""); }},
      {"RMS level", [](const auto& c) { return Rounded(c.rmsDb, 2, " dB"); }},
      {"Minimum", [](const auto& c) { return std::to_string(c.minimum); }},
      {"Maximum", [](const auto& c) { return std::to_string(c.maximum); }},
      {"Peak-to-peak", [](const auto& c) { return std::to_string(c.peakToPeak); }},
      {"Crest factor", [](const auto& c) { return Rounded(c.crest, 3, ""); }},
      {"Clipped", [](const auto& c) { return std::string(c.clipped ? "yes" : "no"); }},
      {"Frequency (crossings)", [](const auto& c) { return Rounded(c.crossingHz, 3, " Hz"); }},
      {"Frequency (spectrum)", [](const auto& c) { return Rounded(c.peakHz, 3, " Hz"); }},
      {"Fundamental", [](const auto& c) { return Rounded(c.fundamentalDb, 2, " dB"); }},
      {"THD", [](const auto& c) { return Rounded(c.thdPercent, 4, " %"); }},
      {"THD (dB)", [](const auto& c) { return Rounded(c.thdDb, 2, " dB"); }},
      {"THD+N", [](const auto& c) { return Rounded(c.thdnPercent, 4, " %"); }},
      {"THD+N (dB)", [](const auto& c) { return Rounded(c.thdnDb, 2, " dB"); }},
      {"SINAD", [](const auto& c) { return Rounded(c.sinadDb, 2, " dB"); }},
  };
  std::vector<MeasurementLine> lines;
  for (const Shown& shown : kShown) {
    lines.push_back({shown.label, shown.text(m.channel[0]), shown.text(m.channel[1])});
  }
  return lines;
}

}  // namespace vscope
