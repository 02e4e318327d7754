#pragma once

// Access to the test sound server that the realaudio CTest fixture starts, and to private
// servers a test starts and stops on its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vscope::testing {

// Empty when the fixture's server runs, else why it does not. The first call points this
// process's ALSA and PulseAudio clients at the server.
const std::string& SoundServerProblem();

// Base of the tests that need the fixture's server: skipped, with the reason, without it.
class RealAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SoundServerProblem().empty()) {
      GTEST_SKIP() << "no test sound server: " << SoundServerProblem();
    }
  }
};

// A second server of the test's own, without a tone, for tests that take a server away.
class PrivateSoundServer {
 public:
  PrivateSoundServer();
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;
  ~PrivateSoundServer();

  bool running() const { return running_; }
  // The address for PULSE_SERVER.
  std::string address() const { return "unix:" + (dir_ / "run" / "native").string(); }
  void Stop();

 private:
  std::filesystem::path dir_;
  bool running_ = false;
};

}  // namespace vscope::testing
