#include "render/SignalGuard.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

#include "render/StagingFiles.h"
#include "state/WriteAll.h"

namespace vscope {
namespace {

const char* SignalName(int signo) {
  switch (signo) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "SIGHUP";
  }
}

// Straight to the descriptor: the thread that drew a progress line may hold stderr's lock.
void WriteLine(const std::string& line) {
  WriteAll(STDERR_FILENO, line);
}

}  // namespace

SignalGuard::SignalGuard(std::function<std::string()> note) : note_(std::move(note)) {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  sigemptyset(&stopping_);
  for (const int signo : {SIGINT, SIGTERM, SIGHUP}) {
    // One the caller chose to ignore stays ignored: nohup's SIGHUP, or SIGINT of a command
    // a shell started in the background. Blocked, it would be queued and answered here.
    struct sigaction action {};
    if (sigaction(signo, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
      sigaddset(&stopping_, signo);
    }
  }
  pthread_sigmask(SIG_BLOCK, &stopping_, &previous_);
  signalFd_ = signalfd(-1, &stopping_, SFD_CLOEXEC);
  wakeFd_ = eventfd(0, EFD_CLOEXEC);
  if (signalFd_ >= 0 && wakeFd_ >= 0) {
    watcher_ = std::thread([this] { Watch(); });
  } else {
    // Without a thread to answer them, the signals keep their usual effect.
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    sigemptyset(&stopping_);
  }
}

SignalGuard::~SignalGuard() {
  if (watcher_.joinable()) {
    const uint64_t one = 1;
    static_cast<void>(write(wakeFd_, &one, sizeof one));
    watcher_.join();
  }
  const timespec now{};
  if (const int signo = sigtimedwait(&stopping_, nullptr, &now); signo > 0) {
    End(signo);
  }
  if (signalFd_ >= 0) {
    close(signalFd_);
  }
  if (wakeFd_ >= 0) {
    close(wakeFd_);
  }
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void SignalGuard::Watch() {
  pollfd fds[2] = {{signalFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    if ((fds[1].revents & POLLIN) != 0) {
      return;
    }
    signalfd_siginfo info{};
    if (read(signalFd_, &info, sizeof info) == sizeof info) {
      End(static_cast<int>(info.ssi_signo));
    }
  }
}

void SignalGuard::End(int signo) {
  RemoveAllStagingFilesForExit();
  std::string line = "vantor-scope-render: stopped by " + std::string(SignalName(signo));
  if (note_) {
    line += note_();
  }
  // On a terminal the progress line may be open; the message takes a line of its own.
  WriteLine((isatty(STDERR_FILENO) ? "\n" : "") + line + "\n");
  signal(signo, SIG_DFL);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signo);
  pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
  raise(signo);
  _exit(128 + signo);
}

}  // namespace vscope
