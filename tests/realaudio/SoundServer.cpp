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

void UseServer(const std::filesystem::path& dir) {
  setenv("HOME", (dir / "home").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
  setenv("PULSE_RUNTIME_PATH", (dir / "run" / "pulse").c_str(), 1);
  setenv("PULSE_SERVER", ("unix:" + (dir / "run" / "native").string()).c_str(), 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// Runs the sound-server script with its output discarded; true when it exits with 0. The
// arguments go to the script as they are, without a shell.
bool RunScript(const char* verb, const std::string& dir) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string bash = "bash", script = VS_SOUND_SCRIPT, action = verb, folder = dir;
  char* argv[] = {bash.data(), script.data(), action.data(), folder.data(), nullptr};
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, "bash", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

const std::string& SoundServerProblem() {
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

PrivateSoundServer::PrivateSoundServer() {
  std::string pattern = "/tmp/vscope-private-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    return;
  }
  dir_ = pattern;
  running_ = RunScript("start", dir_.string());
}

void PrivateSoundServer::Stop() {
  if (dir_.empty()) {
    return;
  }
  RunScript("stop", dir_.string());
  running_ = false;
}

PrivateSoundServer::~PrivateSoundServer() {
  Stop();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

}  // namespace vscope::testing
