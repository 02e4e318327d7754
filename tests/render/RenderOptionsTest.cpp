/*
 * Tests the renderer's command-line parser in three ways. Given only the two file names, it must
 * yield the window's start settings. Each case in one table must parse with an empty error and
 * make its own predicate true. Each case in another table must be refused with an error holding a
 * given phrase. The cases show that options may stand before or after the file names, in "--name
 * value" or "--name=value" form, and that a repeated option keeps its last value.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "render/RenderOptions.h"

namespace vscope {
namespace {

// Takes a braced list so each case can write its arguments inline; the views point at string
// literals, which outlive every parse.
ParsedOptions Parse(std::vector<std::string_view> args) {
  return ParseRenderOptions(args);
}

// With only the input and output named, every setting must match the window at start: 694 by 508
// pixels, all four sliders at position 1, all four channel boxes checked, sync on channel 1 only,
// no DC removal and no frame chosen.
TEST(RenderOptions, DefaultsAreTheWindowAtStart) {
  const ParsedOptions parsed = Parse({"in.wav", "out.png"});
  // A failed parse stops the test here, since the options checked below would then say nothing
  // about the arguments.
  ASSERT_EQ(parsed.error, "");
  const RenderOptions& o = parsed.options;
  EXPECT_EQ(o.input, "in.wav");
  EXPECT_EQ(o.output, "out.png");
  EXPECT_FALSE(o.json);
  EXPECT_FALSE(o.help);
  const RenderSettings& s = o.settings;
  EXPECT_EQ(s.width, 694);
  EXPECT_EQ(s.height, 508);
  // The four slider positions are compared as one vector so that a mismatch prints all four
  // together.
  EXPECT_EQ(std::vector<int32_t>({s.timeBase, s.timeAmp, s.span, s.freqAmp}),
            std::vector<int32_t>({1, 1, 1, 1}));
  EXPECT_TRUE(s.boxes.CheckBoxA1 && s.boxes.CheckBoxA2 && s.boxes.CheckBoxF1 && s.boxes.CheckBoxF2);
  EXPECT_TRUE(s.syncCh1);
  EXPECT_FALSE(s.syncCh2);
  EXPECT_FALSE(s.dcRemoval);
  EXPECT_FALSE(s.frame);
}

// The predicate looks only at the fields the case is about; every other field may hold anything.
struct GoodCase {
  const char* label;
  std::vector<std::string_view> args;
  std::function<bool(const RenderOptions&)> holds;
};
// Google Test prints a parameter through this; printing only the label keeps the argument list and
// the lambda out of failure messages.
void PrintTo(const GoodCase& c, std::ostream* os) {
  *os << c.label;
}

class GoodOptions : public ::testing::TestWithParam<GoodCase> {};

// A good case must parse with an empty error, and then its own predicate must hold on the options.
TEST_P(GoodOptions, AreTaken) {
  const ParsedOptions parsed = Parse(GetParam().args);
  ASSERT_EQ(parsed.error, "");
  EXPECT_TRUE(GetParam().holds(parsed.options));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GoodOptions,
    ::testing::Values(
        GoodCase{"MeasureCsvByDefault",
                 {"--measure", "m.txt", "a.wav", "b.png"},
                 [](const RenderOptions& o) {
                   // Given no --measure-format, a name such as m.txt is written as CSV. The next
                   // two cases show that a name ending in .json chooses JSON, and that an explicit
                   // --measure-format wins over the name.
                   return o.measure == "m.txt" && o.measureFormat == MeasureFormat::Csv;
                 }},
        GoodCase{"MeasureJsonByName",
                 {"--measure=m.json", "a.wav", "b.png"},
                 [](const RenderOptions& o) { return o.measureFormat == MeasureFormat::Json; }},
        GoodCase{"MeasureFormatOverName",
                 {"--measure-format", "csv", "--measure", "m.json", "a.wav", "b.png"},
                 [](const RenderOptions& o) { return o.measureFormat == MeasureFormat::Csv; }},
        GoodCase{
            "MeasureToStandardOutputBesideFrames",
            {"--measure", "-", "--measure-format", "json", "--frames", "all", "a.wav", "f%d.png"},
            [](const RenderOptions& o) {
              // Measurements may go to standard output beside frames written to files; the bad
              // case MeasureAndVideoOnStandardOutput refuses sending both there.
              return o.measure == "-" && o.measureFormat == MeasureFormat::Json;
            }},
        GoodCase{"Size",
                 {"--size", "800x600", "a.wav", "b.png"},
                 [](const RenderOptions& o) {
                   // The size is written as WIDTHxHEIGHT.
                   return o.settings.width == 800 && o.settings.height == 600;
                 }},
        GoodCase{"SmallestAndLargestSize",
                 {"--size=632x487", "a.wav", "b.png", "--size", "8192x8192"},
                 [](const RenderOptions& o) {
                   // 632x487 is the smallest size taken and 8192x8192 the largest; the bad cases
                   // refuse 631x487, 632x486 and 8193x600. The second --size stands after the file
                   // names and replaces the first.
                   return o.settings.width == 8192 && o.settings.height == 8192;
                 }},
        GoodCase{"ScaleFractionalAndAtTheLargestSize",
                 {"--scale", "1.25", "--size", "4096x4096", "a.wav", "b.png", "--scale=2"},
                 [](const RenderOptions& o) { return o.settings.scale == 2.0; }},
        GoodCase{"ScaleFourAtTheStartSize",
                 {"--scale", "4", "a.wav", "b.png"},
                 [](const RenderOptions& o) { return o.settings.scale == 4.0; }},
        GoodCase{"SliderPositions",
                 {"--time-base", "7", "--time-amp=3", "--span", "5", "--freq-amp", "2", "a.wav",
                  "b.png"},
                 [](const RenderOptions& o) {
                   // Positions are whole numbers without a sign. The bad cases give the limits:
                   // --time-base runs from 1 to 7 and --span from 1 to 5, while --time-amp 0,
                   // --freq-amp two and --span +2 are refused.
                   const RenderSettings& s = o.settings;
                   return s.timeBase == 7 && s.timeAmp == 3 && s.span == 5 && s.freqAmp == 2;
                 }},
        GoodCase{"ChannelBoxes",
                 {"--time-channels", "2", "--spectrum-channels", "none", "a.wav", "b.png"},
                 [](const RenderOptions& o) {
                   // --time-channels 2 leaves only box A2 checked, and --spectrum-channels none
                   // clears both F boxes. The forms taken are 1,2, 1, 2 or none; the bad cases
                   // refuse 2,1.
                   const CheckBoxStates& b = o.settings.boxes;
                   return !b.CheckBoxA1 && b.CheckBoxA2 && !b.CheckBoxF1 && !b.CheckBoxF2;
                 }},
        GoodCase{"SyncBoth",
                 {"--sync", "1,2", "a.wav", "b.png"},
                 [](const RenderOptions& o) { return o.settings.syncCh1 && o.settings.syncCh2; }},
        GoodCase{"SyncNone",
                 {"--sync", "none", "a.wav", "b.png"},
                 [](const RenderOptions& o) { return !o.settings.syncCh1 && !o.settings.syncCh2; }},
        GoodCase{"OptionsAfterTheFiles",
                 {"a.wav", "b.png", "--dc-removal", "--frame", "0", "--json", "s.json"},
                 [](const RenderOptions& o) {
                   // Options after the file names still apply. --frame 0 must read as a frame set
                   // to zero, which differs from no frame at all because frame is optional.
                   return o.settings.dcRemoval && o.settings.frame == 0u && o.json == "s.json";
                 }},
        GoodCase{"FileNamesAfterDoubleDash",
                 {"--frame", "12", "--", "-in.wav", "--out.png"},
                 [](const RenderOptions& o) {
                   // After "--", words beginning with a dash are taken as file names, not options,
                   // while the --frame given before it still counts.
                   return o.input == "-in.wav" && o.output == "--out.png" &&
                          o.settings.frame == 12u;
                 }},
        GoodCase{"RateAndChannels",
                 {"--rate", "22050", "--channels", "3,5", "a.flac", "b.png"},
                 [](const RenderOptions& o) {
                   // --rate takes only 22050 or 44100. --channels picks two source channels,
                   // counted from 1 and kept in the given order.
                   return o.conversion.rate == 22050u &&
                          o.conversion.channels == std::array<uint32_t, 2>{3, 5};
                 }},
        GoodCase{"FramesRange",
                 {"--frames", "3:7", "a.wav", "out-%05d.png", "--json", "s%%-%d.json"},
                 [](const RenderOptions& o) {
                   // --frames 3:7 turns on everyFrame, with firstFrame 3 and frame holding the
                   // last, 7. Both file names become patterns with one printf-style number field:
                   // out-%05d.png gives out-00042.png for frame 42, and %% gives a single percent
                   // sign, so s%%-%d.json gives s%-42.json.
                   return o.everyFrame && o.settings.firstFrame == 3u && o.settings.frame == 7u &&
                          o.pngNames->Name(42) == "out-00042.png" &&
                          o.jsonNames->Name(42) == "s%-42.json";
                 }},
        GoodCase{"FramesAll",
                 {"--frames=all", "a.wav", "%3u.png"},
                 [](const RenderOptions& o) {
                   // --frames=all starts at frame 0 and leaves the last unset. The field %3u pads
                   // to three characters but never cuts, so frame 7 gives "  7.png" and frame
                   // 12345 gives 12345.png.
                   return o.settings.firstFrame == 0u && !o.settings.frame &&
                          o.pngNames->Name(7) == "  7.png" &&
                          o.pngNames->Name(12345) == "12345.png";
                 }},
        GoodCase{"FramesToStandardOutput",
                 {"--frames", "all", "a.wav", "-", "--json", "s%d.json"},
                 [](const RenderOptions& o) {
                   // With --frames, an output of "-" sends video to standard output, so there is
                   // no PNG name pattern, yet a JSON pattern is still required and filled in.
                   return o.videoToStdout && !o.pngNames && o.jsonNames->Name(3) == "s3.json";
                 }},
        GoodCase{"OneFrameToAFileNamedDash",
                 {"a.wav", "-"},
                 [](const RenderOptions& o) { return !o.videoToStdout && o.output == "-"; }},
        GoodCase{"PercentSignsStayWithoutFrames",
                 {"a.wav", "100%.png"},
                 [](const RenderOptions& o) { return o.output == "100%.png" && !o.pngNames; }},
        GoodCase{"HelpNeedsNoFiles", {"--help"}, [](const RenderOptions& o) { return o.help; }},
        GoodCase{"VersionNeedsNoFiles",
                 {"--version"},
                 [](const RenderOptions& o) { return o.version && !o.help; }}),
    [](const auto& param) { return std::string(param.param.label); });

// The message is a phrase that must occur somewhere in the error, so a case can pin one part of
// the wording without the rest.
struct BadCase {
  const char* label;
  std::vector<std::string_view> args;
  const char* message;  // what the error must say
};
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.label;
}

class BadOptions : public ::testing::TestWithParam<BadCase> {};

// Searching rather than comparing lets the error hold more text than the phrase; the whole error
// is printed when the phrase is not found.
TEST_P(BadOptions, AreRefusedWithAReason) {
  const ParsedOptions parsed = Parse(GetParam().args);
  EXPECT_NE(parsed.error.find(GetParam().message), std::string::npos) << parsed.error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadOptions,
    ::testing::Values(
        BadCase{"MeasureFormatUnknown",
                {"--measure-format", "xml", "--measure", "m", "a.wav", "b.png"},
                "--measure-format must be csv or json"},
        BadCase{"MeasureOverThePicture",
                {"--measure", "b.png", "a.wav", "b.png"},
                "--measure must name a file of its own"},
        BadCase{"MeasureAndVideoOnStandardOutput",
                {"--measure", "-", "--frames", "all", "a.wav", "-"},
                "cannot both go to standard output"},
        BadCase{"Unknown", {"--colour", "a.wav", "b.png"}, "unknown option \"--colour\""},
        BadCase{"TimeBaseAbove", {"--time-base", "8", "a.wav", "b.png"}, "from 1 to 7, not \"8\""},
        BadCase{"TimeAmpZero", {"--time-amp", "0", "a.wav", "b.png"}, "--time-amp must be"},
        BadCase{"SpanSix", {"--span", "6", "a.wav", "b.png"}, "from 1 to 5"},
        BadCase{"FreqAmpText", {"--freq-amp", "two", "a.wav", "b.png"}, "--freq-amp must be"},
        BadCase{"PositionWithSign", {"--span", "+2", "a.wav", "b.png"}, "--span must be"},
        BadCase{"SizeTooNarrow", {"--size", "631x487", "a.wav", "b.png"}, "--size must be"},
        BadCase{"SizeTooLow", {"--size", "632x486", "a.wav", "b.png"}, "--size must be"},
        BadCase{"SizeTooLarge", {"--size", "8193x600", "a.wav", "b.png"}, "--size must be"},
        BadCase{"SizeOneNumber", {"--size", "800", "a.wav", "b.png"}, "--size must be"},
        BadCase{
            "SizeHuge", {"--size", "99999999999999999999x600", "a.wav", "b.png"}, "--size must be"},
        BadCase{"ChannelsReversed",
                {"--time-channels", "2,1", "a.wav", "b.png"},
                "--time-channels must be 1,2, 1, 2 or none"},
        BadCase{"SyncThree", {"--sync", "3", "a.wav", "b.png"}, "--sync must be"},
        BadCase{"FrameNegative", {"--frame", "-1", "a.wav", "b.png"}, "--frame must be"},
        BadCase{"MissingValue", {"a.wav", "b.png", "--json"}, "--json needs a value"},
        BadCase{"EmptyJsonName", {"--json=", "a.wav", "b.png"}, "--json needs a file name"},
        BadCase{"ValueOnAFlag", {"--dc-removal=yes", "a.wav", "b.png"}, "takes no value"},
        BadCase{"NoFiles", {}, "needs an input audio file and an output PNG file"},
        BadCase{"OneFile", {"a.wav"}, "needs an input audio file"},
        BadCase{"ScaleBelowOne", {"--scale", "0.5", "a.wav", "b.png"}, "from 1 to 4"},
        BadCase{"ScaleAboveFour", {"--scale", "4.01", "a.wav", "b.png"}, "from 1 to 4"},
        BadCase{"ScaleText", {"--scale", "2x", "a.wav", "b.png"}, "not \"2x\""},
        BadCase{"ScaleNotANumber", {"--scale", "nan", "a.wav", "b.png"}, "--scale must be"},
        BadCase{"ScaleExponent", {"--scale", "1e0", "a.wav", "b.png"}, "--scale must be"},
        BadCase{"ScaledPastTheLargestPicture",
                {"--scale", "2.5", "--size", "8192x600", "a.wav", "b.png"},
                "--scale 2.5 makes the picture larger than 8192 pixels a side: at that scale "
                "--size may be 3276x3276 at most"},
        BadCase{"OnePixelPastTheLargestPictureAtTwo",
                {"--scale", "2", "--size", "632x4097", "a.wav", "b.png"},
                "larger than 8192 pixels a side"},
        BadCase{"RateOther",
                {"--rate", "48000", "a.wav", "b.png"},
                "--rate must be 22050 or 44100, not \"48000\""},
        BadCase{"ChannelsOne", {"--channels", "3", "a.wav", "b.png"}, "--channels must be two"},
        BadCase{"ChannelsZero", {"--channels", "0,1", "a.wav", "b.png"}, "counted from 1"},
        BadCase{"ChannelsText",
                {"--channels", "left,right", "a.wav", "b.png"},
                "as A,B (such as 3,5), not \"left,right\""},
        BadCase{"FramesBackwards",
                {"--frames", "5:3", "a.wav", "%d.png"},
                "FIRST not above LAST, or all, not \"5:3\""},
        BadCase{"FramesOneNumber", {"--frames", "5", "a.wav", "%d.png"}, "--frames must be"},
        BadCase{"FramesNegative", {"--frames", "-1:3", "a.wav", "%d.png"}, "--frames must be"},
        BadCase{"FrameAndFrames",
                {"--frame", "2", "--frames", "all", "a.wav", "%d.png"},
                "--frame and --frames cannot be used together"},
        BadCase{"FramesWithoutField",
                {"--frames", "all", "a.wav", "out.png"},
                "\"out.png\" holds no number field such as %05d"},
        BadCase{"FramesTwoFields",
                {"--frames", "all", "a.wav", "%d-%d.png"},
                "holds more than one number field"},
        BadCase{"FramesStringField",
                {"--frames", "all", "a.wav", "%s%d.png"},
                "may hold only one number field"},
        BadCase{"FramesLongField", {"--frames", "all", "a.wav", "%021d.png"}, "width up to 20"},
        BadCase{"FramesFlagField",
                {"--frames", "all", "a.wav", "%-5d.png"},
                "may hold only one number field"},
        BadCase{"FramesTrailingPercent",
                {"--frames", "all", "a.wav", "%d.png%"},
                "may hold only one number field"},
        BadCase{"FramesJsonWithoutField",
                {"--frames", "all", "a.wav", "%d.png", "--json", "s.json"},
                "\"s.json\" holds no number field"},
        BadCase{"StreamJsonWithoutField",
                {"--frames", "all", "a.wav", "-", "--json", "s.json"},
                "\"s.json\" holds no number field"},
        BadCase{"ThreeFiles", {"a.wav", "b.png", "c.png"}, "too many file names: \"c.png\""},
        BadCase{"JsonOverThePicture", {"--json", "b.png", "a.wav", "b.png"}, "different files"}),
    [](const auto& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace vscope
