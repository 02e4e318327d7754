#pragma once

// The sound server's sources as recording devices, in the order a user looks for them.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "capture/backends/pulse/PulseConnection.h"

namespace vscope {

struct PulseSourceEntry {
  std::string name;         // the server's name, used to open it
  std::string description;  // the name a user knows it by
  bool monitor = false;     // the monitor of an output (what the computer plays)
};

// The default source first, then the other inputs, then the monitors of the outputs, each
// group in the server's order; at most `limit`.
std::vector<PulseSourceEntry> OrderSources(std::vector<PulseSourceEntry> sources,
                                           const std::string& defaultSource, size_t limit);

// Every source of the server in that order, or no value when the server does not answer
// everything before `deadline`.
std::optional<std::vector<PulseSourceEntry>> ListPulseSources(
    PulseConnection& connection, size_t limit, PulseConnection::Clock::time_point deadline);

}  // namespace vscope
