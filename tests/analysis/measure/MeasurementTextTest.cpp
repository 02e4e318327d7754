/*
 * Checks the text forms of one set of measurements from a tone on channel 1 and silence on channel
 * 2. It verifies that CSV rows line up with the CSV header, that JSON lines write null for figures
 * that are empty, and that the display lines round values and print none.
 */
#include "analysis/measure/MeasurementText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace vscope {
namespace {

// Splits on each separator. A trailing separator yields no empty final part, so text ending in a
// newline still counts one part per line.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) {
    parts.push_back(part);
  }
  return parts;
}

// A tone on channel 1, silence on channel 2.
Measurements ToneAndSilence() {
  MeasuredBuffer buffer;
  buffer.sampleRate = 44100;
  for (int n = 0; n < 4410; ++n) {
    // 0.1 radian per sample at 44100 Hz is 44100 * 0.1 / (2π) ≈ 701.873 Hz.
    buffer.channel[0].push_back(static_cast<int16_t>(10000.0 * std::sin(n * 0.1)));
    buffer.channel[1].push_back(0);
  }
  // These offsets must appear unchanged in the dc_offset column.
  buffer.dcOffset = {3, -2};
  return Measure(buffer);
}

TEST(MeasureRows, CsvRowsMatchTheHeaderAndSayNone) {
  const Measurements m = ToneAndSilence();
  const std::vector<std::string> header = Split(MeasureCsvHeader(), ',');
  // Frame number 12 goes into column 0 of every row, and channels are numbered from 1.
  const std::vector<std::string> lines = Split(MeasureRows(MeasureFormat::Csv, 12, m), '\n');
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<std::string> tone = Split(lines[0], ',');
  const std::vector<std::string> silence = Split(lines[1], ',');
  ASSERT_EQ(tone.size(), header.size());
  ASSERT_EQ(silence.size(), header.size());
  EXPECT_EQ(tone[0], "12");
  EXPECT_EQ(tone[1], "1");
  EXPECT_EQ(silence[1], "2");
  EXPECT_EQ(tone[2], "44100");
  for (size_t i = 0; i < header.size(); ++i) {
    if (header[i] == "peak_hz") {
      // Compared exactly, so the CSV text must round-trip to the same double.
      EXPECT_EQ(std::stod(tone[i]), *m.channel[0].peakHz);  // written in full
      EXPECT_EQ(silence[i], "none");
    }
    if (header[i] == "dc_offset") {
      EXPECT_EQ(tone[i], "3");
      EXPECT_EQ(silence[i], "-2");
    }
  }
}

TEST(MeasureRows, JsonLinesCarryNullForNone) {
  const std::vector<std::string> lines =
      Split(MeasureRows(MeasureFormat::Json, 0, ToneAndSilence()), '\n');
  ASSERT_EQ(lines.size(), 2u);
  // rfind at position 0 tests that the line starts with this prefix.
  EXPECT_EQ(lines[0].rfind("{\"frame\":0,\"channel\":1,\"rate\":44100,", 0), 0u);
  EXPECT_NE(lines[0].find("\"clipped\":false"), std::string::npos);
  // Every figure of the tone is present, so its line contains no null anywhere.
  EXPECT_EQ(lines[0].find("null"), std::string::npos);
  EXPECT_NE(lines[1].find("\"thd_db\":null"), std::string::npos);
  EXPECT_EQ(lines[1].back(), '}');
}

TEST(MeasurementLines, ShowEachChannelRoundedOrNone) {
  const std::vector<MeasurementLine> lines = MeasurementLines(ToneAndSilence());
  bool sawFrequency = false;
  for (const MeasurementLine& line : lines) {
    if (line.label == "Frequency (spectrum)") {
      sawFrequency = true;
      EXPECT_EQ(line.channel1, "701.873 Hz");  // 0.1 rad a sample at 44100 Hz
      EXPECT_EQ(line.channel2, "none");
    }
  }
  EXPECT_TRUE(sawFrequency);
}

}  // namespace
}  // namespace vscope
