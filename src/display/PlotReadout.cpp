/*
 * Turns a pointer position into read-out text. PlotReadout picks the plot whose rectangle holds
 * the point and passes x on. The time or spectrum read-out then inverts that plot's x scale to the
 * nearest point or bin and appends one line for each ticked channel.
 */
#include "display/PlotReadout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "state/Rounding.h"

namespace vscope {
namespace {

bool Inside(const PlotRect& r, int32_t x, int32_t y) {
  return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
  std::array<char, 96> text{};
  // snprintf truncates text longer than 95 characters and always terminates it.
  std::snprintf(text.data(), text.size(), format, args...);
  return text.data();
}

// The trace point nearest to x, as the time plot places its points.
std::optional<std::string> TimeReadout(const ScopeState& s, const CheckBoxStates& boxes,
                                       int32_t x) {
  // A scale that is zero, negative or NaN means the plot has not been laid out yet; a sample rate
  // of zero would divide by zero below.
  if (!(s.TimeXScale > 0.0f) || s.SampleRate == 0) {
    return std::nullopt;
  }
  const int32_t step = std::max(s.DecimationStep, 1);
  // For example, TimeRect.left 240, TimeXScale 2.5 and x 265 give point 10; with step 4 at 48000
  // Hz that is 1000 × 10 × 4 / 48000 ≈ 0.833 ms.
  const int32_t point =
      std::clamp(nearest((x - s.TimeRect.left) / static_cast<double>(s.TimeXScale)), 0,
                 std::max(s.SamplesShown, 0));
  const double ms = 1000.0 * point * step / s.SampleRate;
  std::string text = Format("%.3f ms", ms);
  const auto sample = [&](const std::array<int16_t, WindowLength>& window, int32_t trigger) {
    // The sample shown at a point lies point × step samples after the channel's trigger; an index
    // outside the window reads "none".
    const int32_t position = trigger + point * step;
    return 0 <= position && position < WindowLength
               ? std::to_string(window[static_cast<size_t>(position)])
               : std::string("none");
  };
  if (boxes.CheckBoxA1) {
    text += "\nCh1: " + sample(s.Ch1Samples, s.Trigger1);
  }
  if (boxes.CheckBoxA2) {
    text += "\nCh2: " + sample(s.Ch2Samples, s.Trigger2);
  }
  return text;
}

// The spectrum bin nearest to x; levels in dB against full scale (32767).
std::optional<std::string> SpectrumReadout(const ScopeState& s, const CheckBoxStates& boxes,
                                           int32_t x) {
  if (!(s.FreqXScale > 0.0f)) {
    return std::nullopt;
  }
  const double hz = (x - s.FreqRect.left) / static_cast<double>(s.FreqXScale);
  // The bin is clamped to 0..HarmonicsShown, the range the spectrum plot draws.
  const int32_t bin = std::clamp(nearest(hz / BinWidthHz), 0, std::max(s.HarmonicsShown, 0));
  std::string text = Format("%.1f Hz", bin * BinWidthHz);
  const auto level = [&](const std::array<float, SpectrumLength>& magnitudes) {
    // "none" is given for bins not computed in this run, for bins beyond the array, and for
    // magnitudes of zero, negative or NaN, whose logarithm is not finite.
    if (bin > s.FftBins || bin >= SpectrumLength || !(magnitudes[static_cast<size_t>(bin)] > 0)) {
      return std::string("none");
    }
    // For example, a magnitude of 3277 gives 20 × log10(3277 / 32767) ≈ -20.0 dB.
    return Format("%.1f dB", 20.0 * std::log10(magnitudes[static_cast<size_t>(bin)] / 32767.0));
  };
  if (boxes.CheckBoxF1) {
    text += "\nCh1: " + level(s.Mag1);
  }
  if (boxes.CheckBoxF2) {
    text += "\nCh2: " + level(s.Mag2);
  }
  return text;
}

}  // namespace

std::optional<std::string> PlotReadout(const ScopeState& s, const CheckBoxStates& boxes, int32_t x,
                                       int32_t y) {
  // Both tests include the edges, and the time plot is tested first, so it wins if the rectangles
  // ever overlap.
  if (Inside(s.TimeRect, x, y)) {
    return TimeReadout(s, boxes, x);
  }
  if (Inside(s.FreqRect, x, y)) {
    return SpectrumReadout(s, boxes, x);
  }
  return std::nullopt;
}

}  // namespace vscope
