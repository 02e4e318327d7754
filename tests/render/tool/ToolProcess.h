#pragma once

// vantor-scope-render as a child process the test controls while it runs: signals sent to it,
// a file-size limit set before it starts, its standard output read as it comes.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vscope::testing {

struct ToolStart {
  std::vector<std::string> args;          // after the program's name
  std::filesystem::path stderrFile;       // where its standard error goes
  int stdoutFd = -1;                      // its standard output; /dev/null when -1
  std::optional<uint64_t> fileSizeLimit;  // RLIMIT_FSIZE in bytes, set in the child
  bool hangupIgnored = false;             // started as nohup starts a command
  std::vector<int> closedFds = {};        // of 0, 1 and 2: closed, as a shell's `>&-` leaves them
  std::string program = VS_RENDER_TOOL;   // the renderer unless another is named
  std::vector<std::string> environment = {};  // NAME=value, on top of this process's own
};

// Starts the renderer (or `program`) with the signals it may meet at their default actions
// (SIGHUP ignored when asked); -1 on failure.
pid_t StartRenderTool(const ToolStart& start);

// The wait status once the child has ended, or nothing when it has not ended in time (it is
// then killed and reaped).
std::optional<int> WaitForTool(pid_t child, std::chrono::milliseconds timeout);

// The file's lines, without their line ends.
std::vector<std::string> Lines(const std::filesystem::path& path);

// Whether the file is a whole PNG of that size: it decodes, and it ends with its end chunk.
bool IsWholePng(const std::filesystem::path& path, int width, int height);

}  // namespace vscope::testing
