/*
 * Starts the renderer as a forked child whose arguments, environment, standard-error file,
 * file-size limit and signal state are all prepared by the parent, then lets a test poll for the
 * child's end against a deadline. StartRenderTool returns the child's pid, and WaitForTool must
 * then be called with that pid so the child is reaped; if the deadline passes, WaitForTool kills
 * it first. Lines and IsWholePng read back what a run left behind: the captured standard error,
 * and whether a picture was written through to its last chunk.
 */
#include "ToolProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QString>
#include <fstream>
#include <sstream>
#include <thread>

// The parent's own environment, appended after the caller's variables.
extern char** environ;

namespace vscope::testing {

pid_t StartRenderTool(const ToolStart& start) {
  // Everything the child needs is made before the fork: between fork and exec a child of a
  // threaded process may only make plain system calls.
  std::vector<std::string> args = {start.program};
  // execve takes argv[0] as the path to run without a PATH search, so `program` must be a path to
  // the executable.
  args.insert(args.end(), start.args.begin(), start.args.end());
  std::vector<char*> argv;
  for (std::string& arg : args) {
    // These pointers point into the strings held by `args`, which is not resized afterwards, so
    // they stay valid until execve.
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  // The given variables first: of two with one name, the first counts.
  std::vector<std::string> variables = start.environment;
  std::vector<char*> envp;
  for (std::string& variable : variables) {
    envp.push_back(variable.data());
  }
  for (char** variable = environ; *variable != nullptr; ++variable) {
    envp.push_back(*variable);
  }
  envp.push_back(nullptr);
  // O_CLOEXEC keeps these descriptors from leaking into the child through exec; dup2 gives the
  // copies on 1 and 2 no such flag, so those copies survive. Each start truncates the
  // standard-error file.
  const int err = open(start.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (err < 0 || null < 0) {
    return -1;
  }
  // A descriptor given by the caller stays the caller's: only /dev/null and the error file are
  // closed here.
  const int out = start.stdoutFd >= 0 ? start.stdoutFd : null;
  // Zeroed unless a limit is asked for; it is passed to setrlimit only in that case.
  rlimit limit{};
  if (start.fileSizeLimit) {
    limit.rlim_cur = limit.rlim_max = *start.fileSizeLimit;
  }
  const pid_t child = fork();
  if (child == 0) {
    sigset_t none;
    sigemptyset(&none);
    // The child inherits the parent's signal mask and any ignored dispositions across exec, so
    // both are reset; otherwise a signal the test sends might never reach the tool.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signo : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
      signal(signo, SIG_DFL);
    }
    // Applied after the reset, as nohup leaves a command.
    if (start.hangupIgnored) {
      signal(SIGHUP, SIG_IGN);
    }
    // A failure before exec ends the child with 127, the same status as a failed execve, so the
    // parent sees it only in the wait status.
    if (dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        (start.fileSizeLimit && setrlimit(RLIMIT_FSIZE, &limit) != 0)) {
      _exit(127);
    }
    // Closed after dup2, so closing 1 or 2 here leaves the tool without that stream, as the
    // shell's `>&-` would.
    for (const int fd : start.closedFds) {
      close(fd);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent's copies are no longer needed; the child holds its own.
  close(err);
  close(null);
  return child;
}

// Polls every 5 ms with WNOHANG and returns the raw status for WIFEXITED and the related macros;
// after the deadline it sends SIGKILL and waits without WNOHANG, so no zombie is left.
std::optional<int> WaitForTool(pid_t child, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(child, &status, WNOHANG) == child) {
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return std::nullopt;
}

// getline drops each '\n'; a file that cannot be opened gives an empty vector.
std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The whole file is read so that its tail can be compared with the end chunk's bytes; a file cut
// short fails here even when its start would still decode.
bool IsWholePng(const std::filesystem::path& path, int width, int height) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string data = bytes.str();
  // The literal holds NUL bytes, so the string is built with an explicit length, and the `- 1`
  // drops the literal's terminator.
  static constexpr char kEnd[] = "\0\0\0\0IEND\xae\x42\x60\x82";
  const std::string end(kEnd, sizeof kEnd - 1);
  if (data.size() < end.size() || data.compare(data.size() - end.size(), end.size(), end) != 0) {
    return false;
  }
  // A file that does not decode gives a null image, whose size matches no real picture.
  const QImage image(QString::fromStdString(path.string()));
  return image.width() == width && image.height() == height;
}

}  // namespace vscope::testing
