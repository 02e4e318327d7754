/*
 * Checks the text that StateJson writes for a ScopeState by reading it back with three small
 * string helpers rather than a JSON parser. ValueOf cuts out the raw text of one key's value,
 * Elements splits a bracketed array into its items, and ReadFloat turns an item back into a float.
 * Each test starts from a fresh default state, sets a few fields, renders, and compares the text
 * or the parsed bits.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "render/StateJson.h"

namespace vscope {
namespace {

// The text of the value after "Key": up to the next line break (arrays stay on one line).
std::string ValueOf(const std::string& json, const std::string& key) {
  const std::string marker = "\n  \"" + key + "\": ";
  const size_t at = json.find(marker);
  if (at == std::string::npos) {
    return "<missing>";
  }
  const size_t start = at + marker.size();
  // For an array the search for the end starts at its closing bracket, so inner commas do not cut
  // it: "[205,679,15,224]," yields the whole bracketed text.
  const size_t end = json.find_first_of(",\n", json[start] == '[' ? json.find(']', start) : start);
  return json.substr(start, end - start);
}

std::vector<std::string> Elements(const std::string& array) {
  std::vector<std::string> out;
  // Index 1 skips the opening bracket; each item ends at a comma or the closing bracket, so
  // "[1,2]" gives "1" and "2", and the loop stops once start passes the bracket.
  size_t start = 1;
  while (start < array.size()) {
    size_t end = array.find_first_of(",]", start);
    out.push_back(array.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

float ReadFloat(const std::string& text) {
  // from_chars leaves the value untouched when nothing parses, so text such as "null" or
  // "<missing>" reads back as NaN.
  float value = std::numeric_limits<float>::quiet_NaN();
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

class StateJsonTest : public ::testing::Test {
 protected:
  std::unique_ptr<ScopeState> s = std::make_unique<ScopeState>();
};

TEST_F(StateJsonTest, KeysInOrderOncePerLine) {
  const std::string json = StateJson(*s);
  const char* keys[] = {
      "SampleRate",       "TimeBaseMs",        "TimeAmpPercent", "FreqSpanKHz",    "FreqAmpPercent",
      "SamplesPerScreen", "DecimationStep",    "SamplesShown",   "HarmonicsShown", "ReadyBuffer",
      "Trigger1",         "Trigger2",          "DcOffset1",      "DcOffset2",      "DcMeasured",
      "FftSize",          "FftBins",           "TimeRect",       "FreqRect",       "TimeQuarterY",
      "TimeHalfY",        "TimeThreeQuarterY", "TimeXScale",     "TimeYScale",     "FreqXScale",
      "FreqYScale",       "Ch1Samples",        "Ch2Samples",     "Mag1",           "Mag2"};
  // Rebuilds the whole document from each key's own value in the listed order; it equals the
  // output only if every key appears once, on its own line, in that order, with nothing else
  // between.
  std::string expected = "{";
  for (const char* key : keys) {
    expected +=
        std::string(expected.size() == 1 ? "" : ",") + "\n  \"" + key + "\": " + ValueOf(json, key);
  }
  EXPECT_EQ(json, expected + "\n}\n");
}

TEST_F(StateJsonTest, IntegersBooleansAndRectangles) {
  s->SampleRate = 44100;
  s->Trigger1 = -7;
  s->DcOffset2 = -32768;
  s->DcMeasured = true;
  s->TimeRect = {205, 679, 15, 224};
  const std::string json = StateJson(*s);
  EXPECT_EQ(ValueOf(json, "SampleRate"), "44100");
  EXPECT_EQ(ValueOf(json, "Trigger1"), "-7");
  EXPECT_EQ(ValueOf(json, "DcOffset2"), "-32768");
  EXPECT_EQ(ValueOf(json, "DcMeasured"), "true");
  EXPECT_EQ(ValueOf(json, "TimeRect"), "[205,679,15,224]");
  EXPECT_EQ(ValueOf(json, "FreqRect"), "[0,0,0,0]");
}

// Compares bit patterns, so the output must carry enough digits for each of these values to parse
// back exactly.
TEST_F(StateJsonTest, FloatsReadBackToTheSameBits) {
  const float values[] = {0.1f,
                          0.2f,
                          std::nextafter(1.0f, 2.0f),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min(),
                          -1.17549435e-38f,
                          16777216.0f,
                          0.0015945435f};
  for (const float v : values) {
    s->TimeXScale = v;
    // With FftBins at 1, Mag2 holds bins 0 and 1, so index 1 is written.
    s->FftBins = 1;
    s->Mag2[1] = v;
    const std::string json = StateJson(*s);
    EXPECT_EQ(std::bit_cast<uint32_t>(ReadFloat(ValueOf(json, "TimeXScale"))),
              std::bit_cast<uint32_t>(v))
        << ValueOf(json, "TimeXScale");
    EXPECT_EQ(std::bit_cast<uint32_t>(ReadFloat(Elements(ValueOf(json, "Mag2"))[1])),
              std::bit_cast<uint32_t>(v));
  }
  s->TimeBaseMs = 10.0f;
  // A whole-valued float prints with no decimal point or exponent.
  EXPECT_EQ(ValueOf(StateJson(*s), "TimeBaseMs"), "10");
}

TEST_F(StateJsonTest, ValuesJsonCannotHoldBecomeNull) {
  s->TimeYScale = std::numeric_limits<float>::infinity();
  s->FreqYScale = std::numeric_limits<float>::quiet_NaN();
  const std::string json = StateJson(*s);
  EXPECT_EQ(ValueOf(json, "TimeYScale"), "null");
  EXPECT_EQ(ValueOf(json, "FreqYScale"), "null");
}

TEST_F(StateJsonTest, WindowsWholeAndSpectraUpToFftBins) {
  s->Ch1Samples.front() = -32768;
  s->Ch1Samples.back() = 32767;
  const std::vector<std::string> ch1 = Elements(ValueOf(StateJson(*s), "Ch1Samples"));
  ASSERT_EQ(ch1.size(), 8821u);
  EXPECT_EQ(ch1.front(), "-32768");
  EXPECT_EQ(ch1.back(), "32767");
  EXPECT_EQ(Elements(ValueOf(StateJson(*s), "Ch2Samples")).size(), 8821u);

  struct Case {
    int32_t fftBins;
    size_t entries;
  };
  // Before any spectrum FftBins is 0: bin 0 alone. A count past the arrays stops at them.
  for (const Case c : {Case{0, 1}, Case{928, 929}, Case{1857, 1858}, Case{9999, 4411}}) {
    s->FftBins = c.fftBins;
    // Marking the last expected entry shows the cut falls exactly after it.
    s->Mag1[c.entries - 1] = 2.5f;
    const std::string json = StateJson(*s);
    const std::vector<std::string> mag1 = Elements(ValueOf(json, "Mag1"));
    ASSERT_EQ(mag1.size(), c.entries) << "FftBins " << c.fftBins;
    EXPECT_EQ(mag1.back(), "2.5");
    EXPECT_EQ(Elements(ValueOf(json, "Mag2")).size(), c.entries);
  }
}

}  // namespace
}  // namespace vscope
