/*
 * Drives CaptureController as the window would, on a simulated backend whose buffers complete only
 * when the test calls CompleteBuffers. A CallLog sits between engine and service and records each
 * service call. The message pump, run during the capture, is where tests inject clicks that arrive
 * while a run is still going on inside the first click. View() reports the button caption, its
 * colour, and whether the device list is enabled.
 */
#include "capture/engine/CaptureController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "capture/CallLog.h"
#include "capture/backends/sim/SimBackend.h"
#include "capture/recording/QueuedRecordingService.h"

namespace vscope {
namespace {

using Action = CaptureController::ClickAction;

class CaptureControllerTest : public ::testing::Test {
 protected:
  CaptureControllerTest() {
    s_->SampleRate = 44100;
    s_->TimeBaseMs = 1.0f;
    // Counts frames drawn.
    engine_.SetFrameHandler([this] { ++frames_; });
  }

  // What the window does on a click: the start branch runs the whole capture inside it.
  Action ClickLikeTheWindow() {
    const auto result = controller_.Click();
    clicks_.push_back(result.action);
    if (result.action == Action::RunCapture) {
      // RunCapture returns only when the run stops, so clicks made from the pump nest inside this
      // call.
      message_ = controller_.RunCapture();
    }
    return result.action;
  }
  // Counts opens of device 0 in the call log.
  long Opens() const { return std::count(log_.calls.begin(), log_.calls.end(), "open 0"); }

  std::unique_ptr<ScopeState> s_ = std::make_unique<ScopeState>();
  // Manual filling: nothing completes until the test calls CompleteBuffers.
  QueuedRecordingService service_{CreateSimBackend(), QueuedRecordingService::Filling::Manual};
  // Sits between engine and service so every service call is written down.
  testing::CallLog log_{service_, *s_};
  CaptureEngine engine_{*s_, log_};
  CaptureController controller_{*s_, engine_};
  std::vector<Action> clicks_;
  std::optional<std::string> message_;
  int frames_ = 0;
};

TEST_F(CaptureControllerTest, DoubleClickOnStopDoesNotStartASecondRunInsideTheFirst) {
  int passes = 0;
  engine_.SetMessagePump([&] {
    // On the second pass one buffer completes, so that pass has a frame to draw when STOP arrives.
    if (++passes == 2) {
      service_.CompleteBuffers(s_->WaveInHandle, 1);
      ClickLikeTheWindow();  // STOP
      ClickLikeTheWindow();  // the second click of a double click, same message batch
    }
  });
  EXPECT_EQ(ClickLikeTheWindow(), Action::RunCapture);
  // The second click arrives while the first run is still unwinding and must be ignored, not start
  // a nested run.
  EXPECT_EQ(clicks_, (std::vector<Action>{Action::RunCapture, Action::Stopped, Action::Ignored}));
  EXPECT_EQ(Opens(), 1);
  EXPECT_EQ(frames_, 1) << "the pass that saw STOP still draws its frame";
  EXPECT_EQ(log_.calls.back(), "close");
  EXPECT_FALSE(controller_.RunActive());
  EXPECT_FALSE(s_->Recording);
  EXPECT_EQ(controller_.View().caption, "START");

  // The pump now clicks on the first pass, stopping the run the outer click has just started.
  engine_.SetMessagePump([&] { ClickLikeTheWindow(); });  // a later click starts and stops
  EXPECT_EQ(ClickLikeTheWindow(), Action::RunCapture);
  EXPECT_EQ(Opens(), 2);
  EXPECT_EQ(log_.calls.back(), "close");
}

TEST_F(CaptureControllerTest, FailedOpenLeavesTheButtonOnStopUntilPressed) {
  s_->DeviceIndex = 2;  // refuses every stereo format
  EXPECT_EQ(ClickLikeTheWindow(), Action::RunCapture);
  EXPECT_EQ(message_, std::optional<std::string>(OpenFailedMessage));
  // Recording stays set after a failed open, so the button offers STOP until it is pressed.
  EXPECT_TRUE(s_->Recording);
  EXPECT_EQ(controller_.View().caption, "STOP");
  EXPECT_FALSE(controller_.View().deviceListEnabled);

  EXPECT_EQ(ClickLikeTheWindow(), Action::Stopped);
  EXPECT_FALSE(s_->Recording);
  EXPECT_EQ(controller_.View().caption, "START");
  EXPECT_TRUE(controller_.View().deviceListEnabled);
  // Nothing was opened, so no close follows.
  EXPECT_EQ(log_.calls, std::vector<std::string>{"open 2"});
}

TEST_F(CaptureControllerTest, StartWithoutSampleRateIsRefusedBeforeAnythingOpens) {
  s_->SampleRate = 0;
  const auto result = controller_.Click();
  EXPECT_EQ(result.action, Action::Refused);
  EXPECT_EQ(result.message, std::optional<std::string>(NoSampleRateMessage));
  EXPECT_FALSE(s_->Recording);
  EXPECT_EQ(controller_.View().caption, "START");
  EXPECT_TRUE(controller_.View().deviceListEnabled);
  // Refused before the service is touched at all.
  EXPECT_TRUE(log_.calls.empty());
}

TEST_F(CaptureControllerTest, ButtonFollowsClicksTicksAndCloseQueries) {
  using C = CaptionColour;
  struct Step {
    const char* event;
    const char* caption;
    C colour;
    bool listEnabled;
  };
  // "click" takes the button's branch without running the loop, as during a failed start;
  // "close" is the close query, which leaves the button as STOP does.
  const Step steps[] = {
      {"tick", "START", C::WindowText, true}, {"click", "STOP", C::WindowText, false},
      {"tick", "STOP", C::BlackText, false},  {"tick", "STOP", C::RedText, false},
      {"tick", "STOP", C::BlackText, false},  {"tick", "STOP", C::RedText, false},
      {"click", "START", C::BlackText, true}, {"tick", "START", C::BlackText, true},
      {"click", "STOP", C::BlackText, false}, {"tick", "STOP", C::RedText, false},
      {"close", "START", C::BlackText, true}, {"tick", "START", C::BlackText, true},
      {"close", "START", C::BlackText, true}, {"click", "STOP", C::BlackText, false},
  };
  // While recording, ticks alternate the STOP caption between black and red. A tick before any run
  // shows the window text colour, and stopping leaves the colour black.
  for (const Step& step : steps) {
    if (std::string(step.event) == "tick") {
      controller_.TimerTick();
    } else if (std::string(step.event) == "close") {
      controller_.StopForClose();
      EXPECT_FALSE(s_->Recording);
    } else {
      controller_.Click();
    }
    SCOPED_TRACE(step.event);
    EXPECT_EQ(controller_.View().caption, step.caption);
    EXPECT_EQ(controller_.View().colour, step.colour);
    EXPECT_EQ(controller_.View().deviceListEnabled, step.listEnabled);
  }
}

}  // namespace
}  // namespace vscope
