#pragma once

// The figures a user reads off a signal: levels, frequency and purity of each channel, taken
// from the channel windows exactly as the plots see them. A figure that has no meaning for the
// signal at hand (the level of silence, the frequency of a constant) is empty, never guessed.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "state/ScopeState.h"

namespace vscope {

struct ChannelMeasurement {
  int32_t samples = 0;   // window positions measured
  int32_t dcOffset = 0;  // the offset subtracted from the recording before these figures
  double mean = 0.0;     // in sample units (full scale 32767)
  double rms = 0.0;      // of the samples as held, their mean included
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t peakToPeak = 0;
  bool clipped = false;                 // a sample sits at -32768 or 32767
  std::optional<double> rmsDb;          // rms against a full-scale sine's (32767 / sqrt 2)
  std::optional<double> crest;          // largest magnitude over rms
  std::optional<double> crossingHz;     // from interpolated rising crossings of the mean
  std::optional<double> peakHz;         // from the spectrum's largest peak
  std::optional<double> fundamentalDb;  // the fundamental's level against a full-scale sine
  std::optional<double> thdPercent;     // harmonics 2 to 10 against the fundamental
  std::optional<double> thdDb;
  std::optional<double> thdnPercent;  // everything but DC and the fundamental, against it
  std::optional<double> thdnDb;
  std::optional<double> sinadDb;
};

struct Measurements {
  uint32_t sampleRate = 0;
  std::array<ChannelMeasurement, 2> channel;
};

// A copy of what the figures are taken from, for measuring away from the scope state.
struct MeasuredBuffer {
  uint32_t sampleRate = 0;
  std::array<std::vector<int16_t>, 2> channel;
  std::array<int32_t, 2> dcOffset{};
};

// The positions of the channel windows that the last extraction wrote: the ready buffer, or at
// the slowest time base the buffer before it and the ready one (SampleRate / 10 frames each).
int32_t MeasuredLength(const ScopeState& s);

// One channel's figures over `samples` recorded at `rate` Hz.
ChannelMeasurement MeasureChannel(std::span<const int16_t> samples, uint32_t rate);

// The windows as the last extraction left them.
MeasuredBuffer TakeMeasuredBuffer(const ScopeState& s);

Measurements Measure(const MeasuredBuffer& buffer);

// Both channels of the windows as the last extraction left them.
Measurements MeasureWindows(const ScopeState& s);

}  // namespace vscope
