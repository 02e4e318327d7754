/*
 * Checks FindTrigger on windows filled with 100 except for negative segments. A trigger is the
 * first position where a negative sample is followed by one at or above zero. The search covers
 * only the first 50 ms of samples, and the trigger stays at 1 when nothing qualifies. Each case
 * sets the rate, the two sync flags and the segments, runs the search on a fresh ScopeState and
 * compares both triggers. It also checks that the Ch1 window is not written.
 */
#include "analysis/Trigger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vscope {
namespace {

// Window positions [first, last] of one channel set to `value`; everything else is 100.
struct Segment {
  int channel;
  int32_t first;
  int32_t last;
  int16_t value;
};

// Trigger1 and Trigger2 are the values expected after the search for this rate, these sync flags
// and these segments.
struct TriggerCase {
  std::string name;
  uint32_t rate;
  bool sync1;
  bool sync2;
  std::vector<Segment> segments;
  int32_t trigger1;
  int32_t trigger2;
};

// Lets gtest print the case name in failure messages instead of dumping the struct's bytes.
void PrintTo(const TriggerCase& c, std::ostream* out) {
  *out << c.name;
}

class FindTriggerCases : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(FindTriggerCases, FindsFirstRisingCrossing) {
  const auto& c = GetParam();
  auto s = std::make_unique<ScopeState>();
  s->SampleRate = c.rate;
  s->SyncCh1 = c.sync1;
  s->SyncCh2 = c.sync2;
  s->Ch1Samples.fill(100);
  s->Ch2Samples.fill(100);
  for (const Segment& segment : c.segments) {
    // Any channel number other than 1 writes into channel 2.
    auto& window = segment.channel == 1 ? s->Ch1Samples : s->Ch2Samples;
    for (int32_t p = segment.first; p <= segment.last; ++p) {
      window[p] = segment.value;
    }
  }
  // A copy taken before the search, so the test can show the search only reads the samples.
  const auto before = s->Ch1Samples;
  FindTrigger(*s);
  EXPECT_EQ(s->Trigger1, c.trigger1);
  EXPECT_EQ(s->Trigger2, c.trigger2);
  EXPECT_EQ(s->Ch1Samples, before);
}

// Channel 1 alone is the default synchronisation.
TriggerCase Ch1(std::string name, uint32_t rate, std::vector<Segment> segments, int32_t trigger) {
  // Both expectations are the same because, with only channel 1 synchronising, Trigger2 takes
  // Trigger1's position (see Ch1OnlyPlacesBoth).
  return {std::move(name), rate, true, false, std::move(segments), trigger, trigger};
}

// The search limit traced from these cases: at 22050 Hz a crossing at 1102 is found and one at
// 1103 is not (22050 / 20 = 1102.5). At 44100 Hz the last position found is 2205. A missed
// crossing leaves the trigger at 1.
INSTANTIATE_TEST_SUITE_P(
    SingleChannel, FindTriggerCases,
    ::testing::Values(
        Ch1("AllNonNegativeStaysAt1", 22050, {}, 1),
        Ch1("PositionZeroIsNotExamined", 22050, {{1, 0, 0, -5}}, 1),
        Ch1("NegativeThenZeroAt2", 22050, {{1, 1, 1, -1}, {1, 2, 2, 0}}, 2),
        Ch1("FallingCrossingAloneDoesNotTrigger", 22050, {{1, 10, 8820, -3}}, 1),
        Ch1("RiseAfterFallingCrossing", 22050, {{1, 10, 19, -3}}, 20),
        Ch1("FirstOfSeveralCrossings", 44100, {{1, 5, 5, -1}, {1, 7, 7, -1}}, 6),
        Ch1("MinusOneToZero", 44100, {{1, 300, 300, -1}, {1, 301, 301, 0}}, 301),
        Ch1("Rate22050FindsCrossingAt1102", 22050, {{1, 1, 1101, -1}}, 1102),
        Ch1("Rate22050MissesCrossingAt1103", 22050, {{1, 1, 1102, -1}}, 1),
        Ch1("Rate44100FindsCrossingAt1103", 44100, {{1, 1, 1102, -1}}, 1103),
        Ch1("Rate44100FindsCrossingAt2205", 44100, {{1, 1, 2204, -1}}, 2205),
        Ch1("Rate44100MissesCrossingAt2206", 44100, {{1, 1, 2205, -1}}, 1),
        Ch1("NoRateSearchesNothing", 0, {{1, 1, 1, -1}}, 1),
        // 50 ms at this rate reaches past the window: no search, and no read beyond it.
        Ch1("RateBeyondWindowSearchesNothing", 1000000, {{1, 1, 1, -1}}, 1)),
    [](const auto& p) { return p.param.name; });

// With both flags set, each channel keeps its own crossing. With one flag set, both triggers take
// that channel's crossing. With neither set, both stay at 1.
INSTANTIATE_TEST_SUITE_P(
    Modes, FindTriggerCases,
    ::testing::Values(
        TriggerCase{"BothOnOnlyCh2Crosses", 22050, true, true, {{2, 30, 39, -8}}, 1, 40},
        TriggerCase{
            "BothOnEachOnItsOwn", 22050, true, true, {{1, 9, 9, -8}, {2, 39, 39, -8}}, 10, 40},
        TriggerCase{
            "Ch2OnlyPlacesBoth", 22050, false, true, {{1, 9, 9, -8}, {2, 39, 39, -8}}, 40, 40},
        TriggerCase{
            "Ch1OnlyPlacesBoth", 44100, true, false, {{1, 9, 9, -8}, {2, 39, 39, -8}}, 10, 10},
        TriggerCase{"BothOffStayAt1", 44100, false, false, {{1, 9, 9, -8}, {2, 39, 39, -8}}, 1, 1}),
    [](const auto& p) { return p.param.name; });

// The stale values 0 and 777 must both come back as 1, so each search starts from the default
// rather than keeping an earlier result.
TEST(FindTrigger, EverySearchResetsTriggersFirst) {
  auto s = std::make_unique<ScopeState>();
  s->SampleRate = 44100;
  s->SyncCh1 = true;
  s->SyncCh2 = true;
  s->Trigger1 = 0;
  s->Trigger2 = 777;
  FindTrigger(*s);
  EXPECT_EQ(s->Trigger1, 1);
  EXPECT_EQ(s->Trigger2, 1);
}

}  // namespace
}  // namespace vscope
