#pragma once

// Access to the test sound server that the realaudio CTest fixture starts, and to private
// servers a test starts and stops on its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vscope::testing {

// The test devices in the order the list must show them: the default source (the first
// sink's monitor), the input, then the other monitor, its name cut at 31 bytes before the "ö".
inline const std::vector<std::string> kListed = {"Monitor of Scope Tone A", "Scope Test Input",
                                                 "Monitor of Scope Tone B — Zw"};

// Runs a program (found on PATH) from an argument list, its output discarded; true when it
// exits with 0.
bool RunProgram(std::vector<std::string> args);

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

// A second server of the test's own, of the same kind, with the test devices, for tests that
// take a server away.
class PrivateSoundServer {
 public:
  struct Options {
    bool tones = false;      // plays the fixture's tones into its sinks, as players would
    bool allowExit = false;  // a client may end it (pactl exit); PulseAudio only
  };
  PrivateSoundServer() : PrivateSoundServer(Options{}) {}
  explicit PrivateSoundServer(const Options& options);
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;
  ~PrivateSoundServer();

  bool running() const { return running_; }
  // The address for PULSE_SERVER.
  std::string address() const;
  // Stops the server, whatever its clients are doing.
  void Stop();
  // Stops and resumes the server's process: a server that takes connections and never answers.
  bool Freeze();
  bool Thaw();
  // Ends the server's process with SIGTERM or SIGKILL, as a desktop's session or a user may.
  bool Terminate();
  bool Kill();
  // Stops the server and starts it again in the same folder, at the same address, with the
  // same devices (and tones), as a user's session restarts it.
  bool Restart();
  // Stops the players of its tones; the server runs on.
  bool StopTones();
  // Removes the socket that new clients connect to; the server and its clients run on.
  bool RemoveSocket();
  // Stops the server and removes its folder, as the destructor does.
  void Discard();

 private:
  std::filesystem::path dir_;
  std::vector<std::string> start_;
  bool running_ = false;
};

// Points this process's sound-server clients at another server for as long as it lives.
class UseServerAddress {
 public:
  explicit UseServerAddress(const std::string& address);
  ~UseServerAddress();
  UseServerAddress(const UseServerAddress&) = delete;
  UseServerAddress& operator=(const UseServerAddress&) = delete;

 private:
  std::string ours_;
};

}  // namespace vscope::testing
