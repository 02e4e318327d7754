#pragma once

#include <span>

#include "analysis/measure/Measurements.h"

namespace vscope {

// Fills the frequency and purity figures of `m` from the spectrum of `samples`, which vary
// (their peak-to-peak is above 0). `m.mean` must be filled.
void MeasureTone(std::span<const int16_t> samples, uint32_t rate, ChannelMeasurement& m);

// The frequency of `samples` from their interpolated rising crossings of `level`, with a
// hysteresis of `hysteresis` below it; none without two crossings (one whole period).
std::optional<double> CrossingFrequency(std::span<const int16_t> samples, uint32_t rate,
                                        double level, double hysteresis);

}  // namespace vscope
