// The main window over a recording layer that fails on purpose: whatever the device does, STOP
// ends the run, a new START works, and closing the window during a run ends the program.

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <algorithm>
#include <ostream>

#include "AppFixture.h"
#include "capture/backends/fault/FaultyBackend.h"
#include "capture/backends/sim/SimBackend.h"
#include "capture/engine/CaptureEngine.h"

namespace vscope::testing {
namespace {

struct FaultCase {
  const char* name;
  FaultPlan plan;
  bool opensFail;
  uint64_t leastFrames;  // a run shows at least these before it is stopped
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

class CaptureFaults : public AppFixture, public ::testing::WithParamInterface<FaultCase> {
 protected:
  // Runs a capture until it has shown `enough` frames or shows no new one for 30 passes, then
  // ends it with `end`. Returns the frames the run showed.
  uint64_t RunUntilQuiet(uint64_t enough, const std::function<void()>& end) {
    const uint64_t before = main->Engine().FramesShown();
    uint64_t last = before;
    int quiet = 0;
    bool ended = false;
    Capture([&](uint64_t frames) {
      quiet = frames == last ? quiet + 1 : 0;
      last = frames;
      if (!ended && (frames - before >= enough || quiet >= 30)) {
        ended = true;
        end();
      }
    });
    return main->Engine().FramesShown() - before;
  }
};

TEST_P(CaptureFaults, StopStartAndCloseKeepWorking) {
  const FaultCase& c = GetParam();
  Create(InjectDeviceFaults(CreateSimBackend(), c.plan), QueuedRecordingService::Filling::Manual,
         c.plan.shortBufferEvery);
  main->show();

  const uint64_t firstRun = RunUntilQuiet(12, [&] { main->BitBtnStart->click(); });
  if (c.opensFail) {
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Failed to execute"));
    EXPECT_EQ(main->BitBtnStart->text(), QStringLiteral("STOP"));
    EXPECT_TRUE(state->Recording);
    main->BitBtnStart->click();
  } else {
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_GE(firstRun, c.leastFrames);
  }
  EXPECT_FALSE(state->Recording);
  EXPECT_FALSE(main->Engine().DeviceOpen());
  EXPECT_EQ(main->BitBtnStart->text(), QStringLiteral("START"));
  EXPECT_TRUE(settings->CmbBoxInDev->isEnabled());

  // A second run starts afresh; closing the window ends it, or leaves the failed start.
  const uint64_t secondRun = RunUntilQuiet(3, [&] { EXPECT_TRUE(main->close()); });
  if (c.opensFail) {
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(main->close());
  } else {
    EXPECT_GE(secondRun, std::min<uint64_t>(c.leastFrames, 3));
  }
  EXPECT_FALSE(main->isVisible());
  EXPECT_FALSE(state->Recording);
  EXPECT_FALSE(main->Engine().DeviceOpen());
  EXPECT_TRUE(QFile::exists(IniPath())) << "the close stored the scales";
}

INSTANTIATE_TEST_SUITE_P(
    Plans, CaptureFaults,
    ::testing::Values(FaultCase{"OpenRefused", {.failOpenEvery = 1}, true, 0},
                      // 3.5 buffers at 44100 Hz, then the input is gone.
                      FaultCase{"InputVanishes", {.vanishAfterMs = 350}, false, 1},
                      FaultCase{"OverrunsAndShortReads",
                                {.overrunEveryMs = 150, .shortReadFrames = 300},
                                false,
                                12},
                      FaultCase{"BuffersReturnedShort", {.shortBufferEvery = 4}, false, 5}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vscope::testing
