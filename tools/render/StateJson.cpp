/*
 * Builds the JSON text of a ScopeState. StateJson passes each field, in a fixed order, to a local
 * JsonObject writer, which appends key and value pairs to one string and closes it with Finish.
 * Numbers are written with to_chars, non-finite floats become null, and both spectra are cut to
 * the bins the state counts, never past their arrays.
 */
#include "render/StateJson.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <string_view>
#include <type_traits>

namespace vscope {
namespace {

// Keys are copied as they stand, so each must need no JSON escaping.
class JsonObject {
 public:
  JsonObject() { text_ = "{"; }

  template <typename T>
  void Number(std::string_view key, T value) {
    Key(key);
    Append(value);
  }
  void Bool(std::string_view key, bool value) {
    Key(key);
    text_ += value ? "true" : "false";
  }
  void Rect(std::string_view key, const PlotRect& r) {
    const std::array<int32_t, 4> edges = {r.left, r.right, r.top, r.bottom};
    Array(key, std::span<const int32_t>(edges));
  }
  template <typename T>
  void Array(std::string_view key, std::span<const T> values) {
    Key(key);
    text_ += '[';
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) {
        text_ += ',';
      }
      Append(values[i]);
    }
    text_ += ']';
  }

  // Moves the text out, so this is the last call on the object.
  std::string Finish() {
    text_ += "\n}\n";
    return std::move(text_);
  }

 private:
  void Key(std::string_view key) {
    // The first key follows the opening brace with no comma and each later one starts with a
    // comma, so the text reads {\n  "SampleRate": 1,\n  "TimeBaseMs": 2 and so on.
    text_ += first_ ? "\n  \"" : ",\n  \"";
    first_ = false;
    text_ += key;
    text_ += "\": ";
  }
  template <typename T>
  void Append(T value) {
    if constexpr (std::is_floating_point_v<T>) {
      if (!std::isfinite(value)) {
        text_ += "null";
        return;
      }
    }
    // Without a precision, to_chars writes the shortest text that reads back exactly.
    char buffer[32];
    // Thirty-two bytes hold any 64-bit integer and the longest shortest form of a double, about 24
    // characters, so the result is never cut short.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text_.append(buffer, result.ptr);
  }

  std::string text_;
  bool first_ = true;
};

}  // namespace

std::string StateJson(const ScopeState& s) {
  JsonObject json;
  json.Number("SampleRate", s.SampleRate);
  json.Number("TimeBaseMs", s.TimeBaseMs);
  json.Number("TimeAmpPercent", s.TimeAmpPercent);
  json.Number("FreqSpanKHz", s.FreqSpanKHz);
  json.Number("FreqAmpPercent", s.FreqAmpPercent);
  json.Number("SamplesPerScreen", s.SamplesPerScreen);
  json.Number("DecimationStep", s.DecimationStep);
  json.Number("SamplesShown", s.SamplesShown);
  json.Number("HarmonicsShown", s.HarmonicsShown);
  json.Number("ReadyBuffer", s.ReadyBuffer);
  json.Number("Trigger1", s.Trigger1);
  json.Number("Trigger2", s.Trigger2);
  json.Number("DcOffset1", s.DcOffset1);
  json.Number("DcOffset2", s.DcOffset2);
  json.Bool("DcMeasured", s.DcMeasured);
  json.Number("FftSize", s.FftSize);
  json.Number("FftBins", s.FftBins);
  json.Rect("TimeRect", s.TimeRect);
  json.Rect("FreqRect", s.FreqRect);
  json.Number("TimeQuarterY", s.TimeQuarterY);
  json.Number("TimeHalfY", s.TimeHalfY);
  json.Number("TimeThreeQuarterY", s.TimeThreeQuarterY);
  json.Number("TimeXScale", s.TimeXScale);
  json.Number("TimeYScale", s.TimeYScale);
  json.Number("FreqXScale", s.FreqXScale);
  json.Number("FreqYScale", s.FreqYScale);
  // Both sample windows are written whole, at every position of their arrays.
  json.Array("Ch1Samples", std::span<const int16_t>(s.Ch1Samples));
  json.Array("Ch2Samples", std::span<const int16_t>(s.Ch2Samples));
  // Bins 0..FftBins, and never past the arrays whatever the count says.
  const auto bins = static_cast<size_t>(std::clamp(s.FftBins + 1, 0, SpectrumLength));
  json.Array("Mag1", std::span<const float>(s.Mag1).first(bins));
  json.Array("Mag2", std::span<const float>(s.Mag2).first(bins));
  return json.Finish();
}

}  // namespace vscope
