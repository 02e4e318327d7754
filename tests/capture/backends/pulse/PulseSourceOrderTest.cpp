// The order in which the sound server's sources become devices, without a server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/backends/pulse/PulseSourceList.h"

namespace vscope {
namespace {

std::vector<std::string> Names(const std::vector<PulseSourceEntry>& sources) {
  std::vector<std::string> names;
  for (const PulseSourceEntry& source : sources) {
    names.push_back(source.name);
  }
  return names;
}

// In the server's order: monitors and inputs mixed, as a server lists them after hot-plugging.
const std::vector<PulseSourceEntry> kServerOrder = {
    {"speakers.monitor", "Monitor of Speakers", true}, {"usb-mic", "USB Microphone", false},
    {"hdmi.monitor", "Monitor of HDMI", true},         {"line-in", "Line In", false},
    {"headset-mic", "Headset Microphone", false},
};

struct OrderCase {
  const char* name;
  const char* defaultSource;
  size_t limit;
  std::vector<std::string> expected;
};

class PulseSourceOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PulseSourceOrder, PutsTheDefaultFirstThenInputsThenMonitors) {
  EXPECT_EQ(Names(OrderSources(kServerOrder, GetParam().defaultSource, GetParam().limit)),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PulseSourceOrder,
    ::testing::Values(
        OrderCase{"DefaultInput",
                  "line-in",
                  11,
                  {"line-in", "usb-mic", "headset-mic", "speakers.monitor", "hdmi.monitor"}},
        OrderCase{"DefaultMonitor",
                  "hdmi.monitor",
                  11,
                  {"hdmi.monitor", "usb-mic", "line-in", "headset-mic", "speakers.monitor"}},
        // A server without a default (or naming one that is gone) keeps the groups alone.
        OrderCase{"NoDefault",
                  "",
                  11,
                  {"usb-mic", "line-in", "headset-mic", "speakers.monitor", "hdmi.monitor"}},
        OrderCase{"GoneDefault",
                  "old-mic",
                  11,
                  {"usb-mic", "line-in", "headset-mic", "speakers.monitor", "hdmi.monitor"}},
        // The cut keeps the front of the order: the default and the inputs before monitors.
        OrderCase{"CutToLimit", "hdmi.monitor", 3, {"hdmi.monitor", "usb-mic", "line-in"}}),
    [](const ::testing::TestParamInfo<OrderCase>& param) { return std::string(param.param.name); });

TEST(PulseSourceOrderLimit, KeepsAtMostElevenOfMany) {
  std::vector<PulseSourceEntry> many;
  for (int i = 0; i < 20; ++i) {
    many.push_back({"source" + std::to_string(i), "Source", i % 2 == 0});
  }
  const auto ordered = OrderSources(many, "source19", 11);
  ASSERT_EQ(ordered.size(), 11u);
  EXPECT_EQ(ordered[0].name, "source19");
  EXPECT_EQ(ordered[1].name, "source1");
  EXPECT_FALSE(ordered[9].monitor);
  EXPECT_TRUE(ordered[10].monitor);
}

}  // namespace
}  // namespace vscope
