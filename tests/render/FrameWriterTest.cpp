// The frame writer: frames prepared on several threads at once, in any order, come out in
// frame order, each whole; a failure anywhere stops the writing without a hang and leaves no
// staging file.

#include "render/FrameWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "support/TestWav.h"

namespace vscope {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Prepares each frame after a pause of its own (so that they finish out of order), as the
// frame's number in text, staged as a file when a folder is given.
class SlowSink : public PictureSink {
 public:
  std::optional<std::string> Prepare(uint64_t frame, const FramePixels& pixels, std::string& bytes,
                                     StagedOutputs& staged) override {
    std::mt19937 pause(static_cast<uint32_t>(frame));
    std::this_thread::sleep_for(std::chrono::microseconds(pause() % 3000));
    if (frame == failPrepareAt) {
      return "cannot prepare frame " + std::to_string(frame);
    }
    bytes = std::to_string(pixels.bits[0]);
    if (!folder.empty()) {
      return staged.Stage((folder / ("f" + std::to_string(frame))).string(), bytes);
    }
    return std::nullopt;
  }
  std::optional<std::string> Deliver(uint64_t frame, const std::string& bytes) override {
    if (frame == failDeliverAt) {
      return "cannot deliver frame " + std::to_string(frame);
    }
    const std::lock_guard hold(lock);
    delivered.push_back(frame);
    whole = whole && bytes == std::to_string(frame);
    return std::nullopt;
  }

  fs::path folder;
  uint64_t failPrepareAt = UINT64_MAX;
  uint64_t failDeliverAt = UINT64_MAX;
  std::mutex lock;
  std::vector<uint64_t> delivered;
  bool whole = true;
};

// Hands over frames first..last (or until the writer reports a failure); returns that failure
// or Finish's.
std::optional<std::string> WriteFrames(FrameWriter& writer, uint64_t first, uint64_t last) {
  Surface window(3, 2);
  for (uint64_t frame = first; frame <= last; ++frame) {
    window.Bits()[0] = static_cast<uint32_t>(frame);
    if (auto error = writer.Submit(frame, window, "{\"frame\": " + std::to_string(frame) + "}")) {
      return error;
    }
  }
  return writer.Finish();
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FrameWriter, DeliversEveryFrameInOrderWhateverOrderTheyAreReadyIn) {
  TempDir dir;
  SlowSink sink;
  sink.folder = dir.path();
  std::string error;
  std::vector<uint64_t> announced;
  {
    FrameWriter writer({.sink = &sink,
                        .jsonNames = FrameNames::Parse((dir.path() / "s%d.json").string(), error),
                        .workers = 6,
                        .delivered = [&](uint64_t frame) { announced.push_back(frame); }});
    EXPECT_EQ(WriteFrames(writer, 5, 124), std::nullopt);
  }
  std::vector<uint64_t> expected;
  for (uint64_t frame = 5; frame <= 124; ++frame) {
    expected.push_back(frame);
  }
  EXPECT_EQ(sink.delivered, expected);
  EXPECT_EQ(announced, expected);
  EXPECT_TRUE(sink.whole);
  EXPECT_EQ(Names(dir.path()).size(), 2 * expected.size()) << "a picture and a state each";
}

struct FailureCase {
  const char* label;
  uint64_t failPrepareAt;
  uint64_t failDeliverAt;
  const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.label;
}

class FrameWriterFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FrameWriterFailure, StopsTheWritingAfterTheFramesBeforeIt) {
  const FailureCase& c = GetParam();
  for (const unsigned workers : {1u, 2u, 8u}) {
    SCOPED_TRACE(workers);
    TempDir dir;
    SlowSink sink;
    sink.folder = dir.path();
    sink.failPrepareAt = c.failPrepareAt;
    sink.failDeliverAt = c.failDeliverAt;
    std::optional<std::string> error;
    {
      FrameWriter writer(
          {.sink = &sink, .jsonNames = std::nullopt, .workers = workers, .delivered = nullptr});
      error = WriteFrames(writer, 0, 199);
    }
    EXPECT_EQ(error, std::optional<std::string>(c.message));
    std::vector<uint64_t> before;
    for (uint64_t frame = 0; frame < 40; ++frame) {
      before.push_back(frame);
    }
    EXPECT_EQ(sink.delivered, before);
    const std::vector<std::string> left = Names(dir.path());
    EXPECT_EQ(left.size(), 40u) << "the delivered frames' files and no staging file";
    for (const std::string& name : left) {
      EXPECT_FALSE(name.starts_with(".vscope-")) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrameWriterFailure,
    ::testing::Values(FailureCase{"Prepare", 40, UINT64_MAX, "cannot prepare frame 40"},
                      FailureCase{"Deliver", UINT64_MAX, 40, "cannot deliver frame 40"}),
    [](const auto& param) { return std::string(param.param.label); });

// A replay that ends early, by a failure of its own, still gets every frame it handed over.
TEST(FrameWriter, EndedWithoutFinishWritesWhatWasHandedOver) {
  TempDir dir;
  SlowSink sink;
  sink.folder = dir.path();
  {
    FrameWriter writer(
        {.sink = &sink, .jsonNames = std::nullopt, .workers = 4, .delivered = nullptr});
    Surface window(3, 2);
    for (uint64_t frame = 0; frame < 30; ++frame) {
      window.Bits()[0] = static_cast<uint32_t>(frame);
      ASSERT_EQ(writer.Submit(frame, window, {}), std::nullopt);
    }
  }
  EXPECT_EQ(sink.delivered.size(), 30u);
  EXPECT_EQ(Names(dir.path()).size(), 30u);
}

}  // namespace
}  // namespace vscope
