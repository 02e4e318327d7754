/*
 * Checks ExtractWindow and MeasureDcOffset against a synthetic capture ring. Capturing builds a
 * ScopeState whose ring holds BufferCount buffers of interleaved stereo frames, each element
 * encoding its buffer, frame and channel. A window value therefore shows exactly where it was
 * copied from. Cases cover one-buffer and two-buffer time bases, wrap-around of the ring and of
 * the DC subtraction, and states that must leave the windows alone. They also cover the DC
 * measurement taken from the first buffer in the window and its effect on the next extraction.
 */
#include "analysis/WindowExtraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vscope {
namespace {

constexpr int16_t Untouched = 0x5A5A;  // what the windows hold before an extraction

// A capture memory in which every element tells where it sits, so a window value shows which
// buffer, frame and channel it came from. The unused second half of each buffer's stride holds
// other values, so reading past the recorded frames shows too.
int16_t Recorded(int32_t buffer, int32_t frame, int32_t channel) {
  // Sums beyond the int16 range wrap in the cast. That does no harm, because expected values are
  // computed the same way.
  return static_cast<int16_t>(buffer * 3001 + frame * 7 + channel * 3 - 16000);
}

// Builds a state whose ring holds every buffer and whose windows hold Untouched, ready for one
// ExtractWindow call.
std::unique_ptr<ScopeState> Capturing(uint32_t rate, float timeBase, int32_t ready) {
  auto s = std::make_unique<ScopeState>();
  s->SampleRate = rate;
  s->TimeBaseMs = timeBase;
  s->ReadyBuffer = ready;
  // Stride in int16 elements, twice the rate/10 frames times two channels. For example, 22050 Hz
  // gives 8820 elements per buffer, of which 4410 carry frames.
  s->BufferBytes = static_cast<int32_t>(rate * 4 / 10);
  // rate * 4 elements is exactly BufferCount strides for these rates. The -7 fill marks the unused
  // half of each stride.
  s->CaptureMemory.assign(rate * 4, int16_t{-7});
  const int32_t frames = static_cast<int32_t>(rate / 10);
  for (int32_t k = 0; k < BufferCount; ++k) {
    for (int32_t i = 0; i < frames; ++i) {
      // Channel 0 sits at even offsets and channel 1 at the next odd offset in each frame.
      s->CaptureMemory[k * s->BufferBytes + 2 * i] = Recorded(k, i, 0);
      s->CaptureMemory[k * s->BufferBytes + 2 * i + 1] = Recorded(k, i, 1);
    }
  }
  s->Ch1Samples.fill(Untouched);
  s->Ch2Samples.fill(Untouched);
  return s;
}

// Window positions [first, first + count) hold frames 0.. of `buffer`, or are untouched
// when buffer is -1.
struct Span {
  // First window position of the span.
  int32_t first;
  // Number of positions in the span.
  int32_t count;
  // Ring buffer whose frames fill the span, or -1 when the span must stay Untouched.
  int32_t buffer;
};

// One time base and ready buffer, plus the window layout ExtractWindow must produce.
struct ExtractCase {
  std::string name;
  uint32_t rate;
  float timeBase;
  int32_t ready;
  std::vector<Span> spans;  // together they cover every window position
};

void PrintTo(const ExtractCase& c, std::ostream* out) {
  *out << c.name;
}

class ExtractWindowLayout : public ::testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractWindowLayout, WindowsHoldTheExpectedBuffers) {
  const auto& c = GetParam();
  auto s = Capturing(c.rate, c.timeBase, c.ready);
  ExtractWindow(*s);
  int32_t covered = 0;
  for (const Span& span : c.spans) {
    for (int32_t i = 0; i < span.count; ++i) {
      const int32_t pos = span.first + i;
      // Position first + i must hold frame i of the span's buffer.
      const int16_t want1 = span.buffer < 0 ? Untouched : Recorded(span.buffer, i, 0);
      const int16_t want2 = span.buffer < 0 ? Untouched : Recorded(span.buffer, i, 1);
      ASSERT_EQ(s->Ch1Samples[pos], want1) << "position " << pos;
      ASSERT_EQ(s->Ch2Samples[pos], want2) << "position " << pos;
    }
    covered += span.count;
  }
  // Ensures the spans of a case add up to the whole window, so no position goes unchecked.
  EXPECT_EQ(covered, WindowLength);
}

// The largest float below 10. It shows that a time base just under 10 ms still takes a single
// buffer.
const float JustBelowTen = std::nextafter(10.0f, 0.0f);

// At 5 ms and 22050 Hz, buffer 4's 2205 frames fill positions 0..2204 and the other 6616 stay
// untouched. At exactly 10 ms, the previous buffer comes first and the ready one follows, so ready
// 0 pairs buffer 9 with buffer 0. A time base of 20 ms or NaN copies nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractWindowLayout,
    ::testing::Values(
        ExtractCase{"Rate22050At5msReady4", 22050, 5.0f, 4, {{0, 2205, 4}, {2205, 6616, -1}}},
        ExtractCase{"Rate44100At0_1msReady9", 44100, 0.1f, 9, {{0, 4410, 9}, {4410, 4411, -1}}},
        ExtractCase{"Rate44100JustBelow10msIsOneBuffer",
                    44100,
                    JustBelowTen,
                    6,
                    {{0, 4410, 6}, {4410, 4411, -1}}},
        ExtractCase{"Rate22050At10msReady3",
                    22050,
                    10.0f,
                    3,
                    {{0, 2205, 2}, {2205, 2205, 3}, {4410, 4411, -1}}},
        ExtractCase{"Rate44100At10msReady0TakesBuffer9First",
                    44100,
                    10.0f,
                    0,
                    {{0, 4410, 9}, {4410, 4410, 0}, {8820, 1, -1}}},
        ExtractCase{"TimeBaseAbove10msLeavesWindows", 44100, 20.0f, 2, {{0, 8821, -1}}},
        ExtractCase{"NanTimeBaseLeavesWindows", 44100, std::nanf(""), 2, {{0, 8821, -1}}}),
    [](const auto& p) { return p.param.name; });

// On the first pass at 10 ms, buffer 9 has not been refilled yet. The first half of the window
// shows whatever buffer 9 holds, here zeros.
TEST(ExtractWindow, FirstPassAt10msShowsWhatBuffer9StillHolds) {
  auto s = Capturing(22050, 10.0f, 0);
  // Zeros everything from buffer 9's start to the end of the ring.
  std::fill(s->CaptureMemory.begin() + 9 * s->BufferBytes, s->CaptureMemory.end(), int16_t{0});
  ExtractWindow(*s);
  EXPECT_EQ(s->Ch1Samples[0], 0);
  EXPECT_EQ(s->Ch2Samples[2204], 0);
  EXPECT_EQ(s->Ch1Samples[2205], Recorded(0, 0, 0));
}

// One channel-1 sample, the offset applied to it, and the value the window must hold afterwards.
struct OffsetCase {
  std::string name;
  int16_t sample;
  int32_t offset;
  int16_t stored;
};

void PrintTo(const OffsetCase& c, std::ostream* out) {
  *out << c.name;
}

class ExtractWindowOffset : public ::testing::TestWithParam<OffsetCase> {};

// Channel 1 gets the offset under test and channel 2 its negation, so a swapped or shared
// offset shows up as well as a wrong wrap-around.
TEST_P(ExtractWindowOffset, SubtractsLow16BitsWithWrapAround) {
  const auto& c = GetParam();
  // A 2 ms time base takes one buffer, so frame 7 of buffer 5 lands at window position 7.
  auto s = Capturing(22050, 2.0f, 5);
  // Start of buffer 5. Frame 7 occupies elements r + 14 and r + 15.
  const int32_t r = 5 * s->BufferBytes;
  s->CaptureMemory[r + 2 * 7] = c.sample;
  s->CaptureMemory[r + 2 * 7 + 1] = static_cast<int16_t>(-c.sample);
  s->DcOffset1 = c.offset;
  s->DcOffset2 = -c.offset;
  ExtractWindow(*s);
  EXPECT_EQ(s->Ch1Samples[7], c.stored);
  EXPECT_EQ(s->Ch2Samples[7], static_cast<int16_t>(-c.stored));
}

// Only the offset's low 16 bits count and the difference wraps in int16. For example, 0x10005
// counts as 5, giving 100 − 5 = 95, and 32767 − (−1) wraps to −32768.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractWindowOffset,
    ::testing::Values(OffsetCase{"ZeroOffsetKeepsSample", 1234, 0, 1234},
                      OffsetCase{"PlainSubtraction", 1234, 1000, 234},
                      OffsetCase{"MaxLessMinusOneWrapsToMin", 32767, -1, -32768},
                      OffsetCase{"MinLessOneWrapsToMax", -32768, 1, 32767},
                      OffsetCase{"OnlyLow16BitsOfOffsetCount", 100, 0x10005, 95},
                      OffsetCase{"ZeroLessMinOffsetWraps", 0, -32768, -32768}),
    [](const auto& p) { return p.param.name; });

// States that break the caller's promise must leave every window value in place (and, under
// the address sanitizer, read nothing outside the capture memory).
struct BrokenStateCase {
  std::string name;
  // Alters one field of an otherwise valid 44100 Hz state.
  void (*spoil)(ScopeState&);
};

void PrintTo(const BrokenStateCase& c, std::ostream* out) {
  *out << c.name;
}

class ExtractWindowBrokenState : public ::testing::TestWithParam<BrokenStateCase> {};

TEST_P(ExtractWindowBrokenState, LeavesWindowsUnchanged) {
  // Runs both the two-buffer path (10 ms) and the one-buffer path (1 ms) on each spoiled state.
  for (float timeBase : {10.0f, 1.0f}) {
    auto s = Capturing(44100, timeBase, 9);
    GetParam().spoil(*s);
    ExtractWindow(*s);
    for (int32_t i = 0; i < WindowLength; ++i) {
      ASSERT_EQ(s->Ch1Samples[i], Untouched) << "position " << i;
      ASSERT_EQ(s->Ch2Samples[i], Untouched) << "position " << i;
    }
  }
}

// At 44100 Hz buffer 9 ends at element 9 * 17640 + 8819, so a size of 9 * 17640 + 8819 is one
// element short. At 96000 Hz one buffer has 9600 frames, more than the 8821 window positions. A
// stride of 0x7FFFFFFF puts every buffer past the first outside the memory.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractWindowBrokenState,
    ::testing::Values(
        BrokenStateCase{"NoReadyBuffer", [](ScopeState& s) { s.ReadyBuffer = -1; }},
        BrokenStateCase{"ReadyBufferPastRing", [](ScopeState& s) { s.ReadyBuffer = 10; }},
        BrokenStateCase{"NoCaptureMemory", [](ScopeState& s) { s.CaptureMemory.clear(); }},
        BrokenStateCase{"CaptureMemoryOneShort",
                        [](ScopeState& s) { s.CaptureMemory.resize(9 * 17640 + 8819); }},
        BrokenStateCase{"NegativeStride", [](ScopeState& s) { s.BufferBytes = -17640; }},
        BrokenStateCase{"HugeStride", [](ScopeState& s) { s.BufferBytes = 0x7FFFFFFF; }},
        BrokenStateCase{"RateTooHighForWindow",
                        [](ScopeState& s) {
                          s.SampleRate = 96000;
                          s.CaptureMemory.resize(96000 * 4);
                        }}),
    [](const auto& p) { return p.param.name; });

TEST(ExtractWindow, ShortMemoryStillServesBuffersThatFit) {
  // One buffer short of the ring: buffer 8 at 10 ms reads buffers 7 and 8 and succeeds.
  auto s = Capturing(22050, 10.0f, 8);
  // Room for buffers 0..8 only (9 strides of 8820).
  s->CaptureMemory.resize(9 * 8820);
  ExtractWindow(*s);
  // Position 0 holds buffer 7 frame 0, and position 4409 holds buffer 8's last frame, 2204.
  EXPECT_EQ(s->Ch1Samples[0], Recorded(7, 0, 0));
  EXPECT_EQ(s->Ch2Samples[4409], Recorded(8, 2204, 1));
}

// --- MeasureDcOffset ---

struct DcCase {
  // Case name shown in failure messages.
  std::string name;
  // Sample rate; the first rate/10 channel-1 window positions are filled from the pattern.
  uint32_t rate;
  std::vector<int16_t> pattern;  // repeated over positions 0..n-1 of channel 1
  // The rounded mean DcOffset1 must come out as.
  int32_t offset;
};

void PrintTo(const DcCase& c, std::ostream* out) {
  *out << c.name;
}

class MeasureDcOffsetMean : public ::testing::TestWithParam<DcCase> {};

// Alternating patterns use 44100 Hz, where n = 4410 is even, so the mean is exactly the half-way
// value. Ties round to even: 0.5 gives 0 and 1.5 gives 2.
TEST_P(MeasureDcOffsetMean, RoundsTheMeanTiesToEven) {
  const auto& c = GetParam();
  auto s = std::make_unique<ScopeState>();
  s->SampleRate = c.rate;
  // One buffer's worth of frames, e.g. 4410 at 44100 Hz.
  const int32_t n = static_cast<int32_t>(c.rate / 10);
  for (int32_t i = 0; i < n; ++i) {
    s->Ch1Samples[i] = c.pattern[i % c.pattern.size()];
  }
  // Positions from n on belong to no measured buffer.
  for (int32_t i = n; i < WindowLength; ++i) {
    s->Ch1Samples[i] = 30000;
  }
  // A constant channel 2 must measure to exactly its value, -17.
  s->Ch2Samples.fill(-17);
  MeasureDcOffset(*s);
  EXPECT_EQ(s->DcOffset1, c.offset);
  EXPECT_EQ(s->DcOffset2, -17);
}

INSTANTIATE_TEST_SUITE_P(Cases, MeasureDcOffsetMean,
                         ::testing::Values(DcCase{"Mean0_5GivesZero", 44100, {0, 1}, 0},
                                           DcCase{"Mean1_5GivesTwo", 44100, {1, 2}, 2},
                                           DcCase{"MeanMinus0_5GivesZero", 44100, {0, -1}, 0},
                                           DcCase{"MeanMinus1_5GivesMinusTwo", 44100, {-1, -2}, -2},
                                           DcCase{"Constant22050", 22050, {-1234}, -1234},
                                           DcCase{"ConstantMin", 44100, {-32768}, -32768},
                                           DcCase{"ConstantMax22050", 22050, {32767}, 32767}),
                         [](const auto& p) { return p.param.name; });

// Buffer 3 starts at element 3 * 8820 and buffer 4 at 4 * 8820, in the 22050 Hz stride.
TEST(MeasureDcOffset, At10msMeasuresThePreviousBuffer) {
  auto s = Capturing(22050, 10.0f, 4);
  for (int32_t i = 0; i < 2205; ++i) {
    s->CaptureMemory[3 * 8820 + 2 * i] = 100;
    s->CaptureMemory[3 * 8820 + 2 * i + 1] = -300;
    s->CaptureMemory[4 * 8820 + 2 * i] = -50;
    s->CaptureMemory[4 * 8820 + 2 * i + 1] = 50;
  }
  ExtractWindow(*s);
  MeasureDcOffset(*s);
  // At 10 ms the first 2205 window positions hold the previous buffer (3), so its levels 100 and
  // -300 are what get measured.
  EXPECT_EQ(s->DcOffset1, 100);
  EXPECT_EQ(s->DcOffset2, -300);

  // From the next extraction on the windows are corrected.
  ExtractWindow(*s);
  // With the offsets now 100 and -300, buffer 3's 100 becomes 0, buffer 4's -50 becomes -150, and
  // its 50 on channel 2 becomes 350.
  EXPECT_EQ(s->Ch1Samples[0], 0);
  EXPECT_EQ(s->Ch1Samples[2205], -150);
  EXPECT_EQ(s->Ch2Samples[2205], 350);
}

// No sample rate is set, so nothing is measured and both earlier offsets survive.
TEST(MeasureDcOffset, NoRateLeavesOffsets) {
  auto s = std::make_unique<ScopeState>();
  s->DcOffset1 = 5;
  s->DcOffset2 = 6;
  MeasureDcOffset(*s);
  EXPECT_EQ(s->DcOffset1, 5);
  EXPECT_EQ(s->DcOffset2, 6);
}

}  // namespace
}  // namespace vscope
