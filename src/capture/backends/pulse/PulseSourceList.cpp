/*
 * Asks the server for its default source name, then for its source list, and collects both through
 * callbacks into one Listing before ordering the result. Each callback wakes the connection, so
 * FinishOperation sees the operation's state change. A failed or overdue step yields no list at
 * all.
 */
#include "capture/backends/pulse/PulseSourceList.h"

#include <algorithm>
#include <iterator>

namespace vscope {
namespace {

struct Listing {
  PulseConnection* connection = nullptr;
  std::string defaultSource;
  std::vector<PulseSourceEntry> sources;
};

void ServerInfoArrived(pa_context* /*context*/, const pa_server_info* info, void* user) {
  auto* listing = static_cast<Listing*>(user);
  if (info != nullptr && info->default_source_name != nullptr) {
    listing->defaultSource = info->default_source_name;
  }
  listing->connection->Notify();
}

// Runs once per source and once more at the end with null info. Only the former adds an entry, but
// both wake the waiter.
void SourceArrived(pa_context* /*context*/, const pa_source_info* info, int /*eol*/, void* user) {
  auto* listing = static_cast<Listing*>(user);
  if (info != nullptr) {
    listing->sources.push_back({info->name != nullptr ? info->name : "",
                                info->description != nullptr ? info->description : "",
                                info->monitor_of_sink != PA_INVALID_INDEX});
  }
  listing->connection->Notify();
}

}  // namespace

std::vector<PulseSourceEntry> OrderSources(std::vector<PulseSourceEntry> sources,
                                           const std::string& defaultSource, size_t limit) {
  // The default source ranks 0, other inputs 1 and monitors 2. The stable sort keeps the server's
  // order within a rank.
  const auto rank = [&defaultSource](const PulseSourceEntry& source) {
    if (source.name == defaultSource) {
      return 0;
    }
    return source.monitor ? 2 : 1;
  };
  std::stable_sort(
      sources.begin(), sources.end(),
      [&rank](const PulseSourceEntry& a, const PulseSourceEntry& b) { return rank(a) < rank(b); });
  // Cutting after sorting drops monitors before inputs, and keeps the default source whenever
  // limit is at least one.
  if (sources.size() > limit) {
    sources.resize(limit);
  }
  return sources;
}

std::optional<std::vector<PulseSourceEntry>> ListPulseSources(
    PulseConnection& connection, size_t limit, PulseConnection::Clock::time_point deadline) {
  Listing listing;
  listing.connection = &connection;
  const PulseConnection::Lock lock(connection);
  if (!FinishOperation(
          connection,
          pa_context_get_server_info(connection.Context(), &ServerInfoArrived, &listing),
          deadline) ||
      !FinishOperation(
          connection,
          pa_context_get_source_info_list(connection.Context(), &SourceArrived, &listing),
          deadline)) {
    return std::nullopt;
  }
  return OrderSources(std::move(listing.sources), listing.defaultSource, limit);
}

}  // namespace vscope
