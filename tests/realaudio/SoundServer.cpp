#include "realaudio/SoundServer.h"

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

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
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
  const std::string command =
      "bash " + Quoted(VS_SOUND_SCRIPT) + " start " + Quoted(dir_.string()) + " >/dev/null 2>&1";
  running_ = std::system(command.c_str()) == 0;
}

void PrivateSoundServer::Stop() {
  if (dir_.empty()) {
    return;
  }
  const std::string command =
      "bash " + Quoted(VS_SOUND_SCRIPT) + " stop " + Quoted(dir_.string()) + " >/dev/null 2>&1";
  [[maybe_unused]] const int ignored = std::system(command.c_str());
  running_ = false;
}

PrivateSoundServer::~PrivateSoundServer() {
  Stop();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

}  // namespace vscope::testing
