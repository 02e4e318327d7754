// The frames a render asks for are checked against the recording by decoding it only as far as
// they reach: a compressed file of unknown length is never decoded to its end first.

#include <gtest/gtest.h>

#include "render/Replay.h"
#include "support/TestSoundFile.h"
#include "support/TestWav.h"

namespace vscope {
namespace {

namespace fs = std::filesystem;

struct FramesCase {
  const char* label;
  std::optional<uint64_t> frame;       // --frame, or the last of --frames
  std::optional<uint64_t> firstFrame;  // the first of --frames
  const char* error;                   // empty: accepted
  std::optional<uint64_t> last;        // the frame the replay stops after, where known
  bool decodedToTheEnd;
};
void PrintTo(const FramesCase& c, std::ostream* os) {
  *os << c.label;
}

class ReplayFrames : public ::testing::TestWithParam<FramesCase> {};

// Three seconds of FLAC whose header gives no length: 30 whole buffers, 0 to 29.
TEST_P(ReplayFrames, AreCheckedByDecodingOnlyAsFarAsTheyReach) {
  const FramesCase& c = GetParam();
  const testing::TempDir dir;
  const fs::path path = dir.path() / "take.flac";
  ASSERT_TRUE(testing::WriteToneFile(path, {.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                            .rate = 44100,
                                            .frequency = {1000, 440},
                                            .amplitude = {0.5, 0.3},
                                            .seconds = 3}));
  ASSERT_TRUE(testing::SetFlacTotalSamples(path, 0));
  RenderSettings settings;
  settings.frame = c.frame;
  settings.firstFrame = c.firstFrame;
  std::string error;
  const std::optional<ReplayInput> input = OpenReplayInput(path.string(), {}, settings, error);
  if (*c.error != '\0') {
    EXPECT_FALSE(input);
    EXPECT_EQ(error, c.error + (" " + path.string() + " holds the whole buffers 0 to 29"));
    return;
  }
  ASSERT_TRUE(input) << error;
  EXPECT_EQ(input->last, c.last);
  EXPECT_EQ(input->first, c.firstFrame.value_or(c.last.value_or(0)));
  EXPECT_EQ(input->backend->Frames().has_value(), c.decodedToTheEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplayFrames,
    ::testing::Values(
        FramesCase{"FirstFrame", 0, std::nullopt, "", 0, false},
        FramesCase{"LastFrame", 29, std::nullopt, "", 29, false},
        FramesCase{"ARange", 25, 3, "", 25, false},
        FramesCase{"FrameBeyond", 30, std::nullopt, "--frame 30 is beyond the file:", {}, true},
        FramesCase{"RangeBeyond", 31, 2, "--frames 2:31 is beyond the file:", {}, true},
        // The last whole buffer, alone or as the end of every frame: found by playing.
        FramesCase{"DefaultFrame", std::nullopt, std::nullopt, "", std::nullopt, false},
        FramesCase{"AllFrames", std::nullopt, 0, "", std::nullopt, false}),
    [](const auto& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace vscope
