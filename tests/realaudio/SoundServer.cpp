/*
 * Connects the tests to the fixture's sound server and runs private servers through the sound
 * script. SoundServerProblem reads the fixture's status file once and, only when it says ok,
 * points this process's environment at the fixture's folder. PrivateSoundServer makes a temporary
 * folder, starts a server there with the script, keeps that command for Restart, and turns each
 * other action into a script verb on the same folder. An empty folder path marks a server that
 * never got a folder, and each script action then returns false or does nothing. UseServerAddress
 * swaps PULSE_SERVER for its lifetime.
 */
#include "realaudio/SoundServer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace vscope::testing {
namespace {

// Only the first line counts: a missing file or no line means the fixture never ran, "ok" gives
// the empty string that means no problem, and any other line is returned as the reason.
std::string ReadStatus(const std::filesystem::path& dir) {
  std::ifstream in(dir / "status");
  std::string status;
  if (!in || !std::getline(in, status)) {
    return "its fixture has not run (run the tests through ctest, label realaudio)";
  }
  if (status == "stopped") {
    return "it has been stopped since its fixture ran (run the tests through ctest, label "
           "realaudio)";
  }
  return status == "ok" ? std::string{} : status;
}

// Falls back to the socket path inside the folder's run directory when the file is absent or has
// no line.
std::string AddressOf(const std::filesystem::path& dir) {
  // The server script leaves its address here; PulseAudio and PipeWire put it apart.
  std::ifstream in(dir / "pulse-address");
  std::string address;
  if (!in || !std::getline(in, address)) {
    address = "unix:" + (dir / "run" / "native").string();
  }
  return address;
}

// Each value is overwritten, so the folder wins over whatever the session had set.
void UseServer(const std::filesystem::path& dir) {
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
  setenv("PULSE_RUNTIME_PATH", (dir / "run" / "pulse").c_str(), 1);
  setenv("PULSE_SERVER", AddressOf(dir).c_str(), 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

bool RunScript(const char* verb, const std::string& dir) {
  return RunProgram({"bash", VS_SOUND_SCRIPT, verb, dir});
}

// The tones the fixture wrote before it started its server.
bool HaveTones() {
  return std::filesystem::is_regular_file(VS_TONE_WAV) &&
         std::filesystem::is_regular_file(VS_TONE_B_WAV);
}

}  // namespace

// The arguments are taken by value because argv needs writable pointers into them, and they must
// live until the spawn returns. The child gets this process's environment, so the variables set by
// UseServer and UseServerAddress reach it. Its stdin is inherited.
bool RunProgram(std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    return false;
  }
  int status = 0;
  // A wait interrupted by a signal is retried; any other error gives false.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  // A child ended by a signal counts as a failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const std::string& SoundServerProblem() {
  // The static's initialiser runs only on the first call, so the environment is changed at most
  // once and later calls return the cached status.
  static const std::string problem = [] {
    const std::filesystem::path dir = VS_SOUND_DIR;
    std::string status = ReadStatus(dir);
    if (status.empty()) {
      UseServer(dir);
    }
    return status;
  }();
  return problem;
}

PrivateSoundServer::PrivateSoundServer(const Options& options) {
  std::string pattern = "/tmp/vscope-private-XXXXXX";
  // Short-circuit order: without the tone files no folder is made; either failure leaves dir_
  // empty and running_ false. mkdtemp fills in the X's of pattern in place.
  if ((options.tones && !HaveTones()) || mkdtemp(pattern.data()) == nullptr) {
    return;
  }
  dir_ = pattern;
  // Should this process end without its destructors (a crash, a sanitizer's halt), the server
  // goes with it all the same.
  std::vector<std::string> args = {"bash", VS_SOUND_SCRIPT, "--owner", std::to_string(getpid())};
  if (options.allowExit) {
    args.emplace_back("--allow-exit");
  }
  // Resulting order: --owner PID, optional --allow-exit, then start, the folder and the two tone
  // files.
  args.insert(args.end(), {"start", dir_.string()});
  if (options.tones) {
    args.insert(args.end(), {VS_TONE_WAV, VS_TONE_B_WAV});
  }
  start_ = args;
  running_ = RunProgram(args);
}

bool PrivateSoundServer::Restart() {
  // The script's start stops whatever it started in the folder before it starts again.
  running_ = !dir_.empty() && RunProgram(start_);
  return running_;
}

std::string PrivateSoundServer::address() const {
  return AddressOf(dir_);
}

bool PrivateSoundServer::Freeze() {
  return !dir_.empty() && RunScript("freeze", dir_.string());
}

bool PrivateSoundServer::Thaw() {
  return !dir_.empty() && RunScript("thaw", dir_.string());
}

bool PrivateSoundServer::Terminate() {
  return !dir_.empty() && RunScript("terminate", dir_.string());
}

bool PrivateSoundServer::Kill() {
  return !dir_.empty() && RunScript("kill", dir_.string());
}

bool PrivateSoundServer::StopTones() {
  return !dir_.empty() && RunScript("stop-tones", dir_.string());
}

// Only a unix: address names a file; with the error_code, remove reports a failure or a missing
// socket as false instead of throwing.
bool PrivateSoundServer::RemoveSocket() {
  const std::string address = AddressOf(dir_);
  const std::string prefix = "unix:";
  std::error_code error;
  return !dir_.empty() && address.starts_with(prefix) &&
         std::filesystem::remove(address.substr(prefix.size()), error);
}

void PrivateSoundServer::Stop() {
  if (dir_.empty()) {
    return;
  }
  // The script's result is ignored, and the server counts as stopped either way.
  RunScript("stop", dir_.string());
  running_ = false;
}

void PrivateSoundServer::Discard() {
  Stop();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
  // With dir_ cleared, a later Discard, such as the destructor's after a HangWatch cleanup, runs
  // no script.
  dir_.clear();
}

PrivateSoundServer::~PrivateSoundServer() {
  Discard();
}

UseServerAddress::UseServerAddress(const std::string& address) {
  const char* ours = std::getenv("PULSE_SERVER");
  // An unset variable and an empty one are both stored as empty, so each is restored as unset.
  ours_ = ours != nullptr ? ours : "";
  setenv("PULSE_SERVER", address.c_str(), 1);
}

UseServerAddress::~UseServerAddress() {
  if (ours_.empty()) {
    unsetenv("PULSE_SERVER");
  } else {
    setenv("PULSE_SERVER", ours_.c_str(), 1);
  }
}

}  // namespace vscope::testing
