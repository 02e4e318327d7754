// A capture from the sound server's default source, as the window runs it, while the server
// ends in each way it can: STOP (and so a close of the window) still answers at once, and the
// next START fails as every failed open does. Each way runs a few times, as some of them
// depend on where the server's blocks and the reader meet.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "capture/backends/pulse/PulseBackend.h"
#include "capture/engine/CaptureEngine.h"
#include "capture/engine/DeviceSelection.h"
#include "capture/recording/QueuedRecordingService.h"
#include "realaudio/SoundServer.h"

namespace vscope {
namespace {

using Clock = std::chrono::steady_clock;

#ifndef VS_SERVER_CAN_EXIT
#define VS_SERVER_CAN_EXIT 1  // PipeWire's pulse server refuses a client's exit
#endif
#ifndef VS_ENDING_RUNS
#define VS_ENDING_RUNS 3  // whether a block is held when the server ends is a matter of timing
#endif

enum class Ending {
  Term,           // SIGTERM, as a restart of the audio stack or the end of a session sends
  Kill,           // SIGKILL
  ClientExit,     // a client asks the server to exit (pactl exit)
  SocketRemoved,  // the server runs on, but no new client can reach it
};

// While a player plays into the sink, the server passes the player's own blocks on to the
// recording, copied over the socket; once the players have stopped, it sends references to
// its own shared memory, and when the connection ends libpulse waits for the reader to let go
// of every one it still holds. Both are tried.
struct EndingCase {
  Ending ending;
  bool playersStopped;
};

std::string NameOf(const EndingCase& c) {
  const char* names[] = {"Term", "Kill", "ClientExit", "SocketRemoved"};
  return std::string(names[static_cast<int>(c.ending)]) +
         (c.playersStopped ? "AfterPlayers" : "WhilePlaying");
}

void PrintTo(const EndingCase& c, std::ostream* out) {
  *out << NameOf(c);
}

// A hang must fail the test, not stall the run until its timeout: past `limit` the whole
// process ends with a message, as nothing stuck in a lock can be unwound; `cleanUp` runs
// first, for what the destructors would have done.
class HangWatch {
 public:
  HangWatch(std::chrono::seconds limit, std::string what, std::function<void()> cleanUp)
      : thread_([this, limit, what = std::move(what), cleanUp = std::move(cleanUp)] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
            std::fprintf(stderr, "hung for %llds: %s\n", static_cast<long long>(limit.count()),
                         what.c_str());
            std::fflush(stderr);
            cleanUp();
            std::_Exit(1);
          }
        }) {}
  ~HangWatch() {
    {
      const std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  HangWatch(const HangWatch&) = delete;
  HangWatch& operator=(const HangWatch&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

void PassFor(CaptureEngine& engine, std::chrono::milliseconds time) {
  const auto end = Clock::now() + time;
  while (Clock::now() < end) {
    engine.Pass();
  }
}

bool EndServer(testing::PrivateSoundServer& server, Ending ending) {
  switch (ending) {
    case Ending::Term:
      return server.Terminate();
    case Ending::Kill:
      return server.Kill();
    case Ending::ClientExit:
      return testing::RunProgram({"pactl", "exit"});
    case Ending::SocketRemoved:
      return server.RemoveSocket();
  }
  return false;
}

class ServerEnding : public testing::RealAudioTest,
                     public ::testing::WithParamInterface<EndingCase> {};

TEST_P(ServerEnding, StopAnswersAtOnceAndTheNextStartFails) {
  const EndingCase& c = GetParam();
  for (int run = 0; run < VS_ENDING_RUNS; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    testing::PrivateSoundServer server(
        {.tones = true, .allowExit = c.ending == Ending::ClientExit});
    ASSERT_TRUE(server.running());
    const testing::UseServerAddress use(server.address());
    // What VANTOR_SCOPE_AUDIO=pulse, or auto with a server, gives the window.
    QueuedRecordingService service(CreatePulseBackend());
    auto s = std::make_unique<ScopeState>();
    SelectStartDevice(*s, service);
    CaptureEngine engine(*s, service);
    ASSERT_EQ(engine.Start(), CaptureEngine::StartResult::Started);
    PassFor(engine, std::chrono::milliseconds(1000));
    ASSERT_GT(engine.FramesShown(), 0u) << "the capture never ran";

    if (c.playersStopped) {
      ASSERT_TRUE(server.StopTones());
      PassFor(engine, std::chrono::milliseconds(1000));
    }
    ASSERT_TRUE(EndServer(server, c.ending));
    // The window goes on with its passes until the user presses STOP.
    PassFor(engine, std::chrono::milliseconds(1000));
    {
      const HangWatch watch(std::chrono::seconds(10), "STOP after " + NameOf(c),
                            [&] { server.Discard(); });
      const auto start = Clock::now();
      engine.Stop();
      EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    }
    EXPECT_FALSE(engine.DeviceOpen());
    // What makes the window say "Failed to execute".
    const HangWatch watch(std::chrono::seconds(10), "START after " + NameOf(c),
                          [&] { server.Discard(); });
    EXPECT_EQ(engine.Start(), CaptureEngine::StartResult::OpenFailed);
  }
}

std::vector<EndingCase> Cases() {
  std::vector<EndingCase> cases = {{Ending::Term, false},
                                   {Ending::Term, true},
                                   {Ending::Kill, false},
                                   {Ending::Kill, true},
                                   {Ending::SocketRemoved, true}};
  if (VS_SERVER_CAN_EXIT) {
    cases.push_back({Ending::ClientExit, false});
    cases.push_back({Ending::ClientExit, true});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Endings, ServerEnding, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<EndingCase>& param) {
                           return NameOf(param.param);
                         });

}  // namespace
}  // namespace vscope
