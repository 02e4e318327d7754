// A save that a real termination signal meets part way: the process still ends of that signal,
// but only once the save is over, so that no temporary file is left and the file holds one
// whole version, on the rename route and in place alike.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "TempDir.h"
#include "settings/WholeFile.h"

namespace vscope {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

struct SignalCase {
  const char* name;
  int signal;
  bool hardLinked;  // a file under two names is written in place
  friend void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }
};

class SaveUnderSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SaveUnderSignal, EndsTheProcessOnlyAfterTheSave) {
  const auto& c = GetParam();
  TempDir dir;
  const std::string file = dir.path() + "/vantor-scope.INI";
  // Large enough that the signal mostly lands inside a save; of two lengths, so that the file
  // both grows and shrinks.
  const std::string shorter(300000, 'a');
  const std::string longer(1000000, 'b');
  WriteBytes(file, shorter);
  if (c.hardLinked) {
    std::filesystem::create_hard_link(file, dir.path() + "/other.INI");
  }
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    if (child == 0) {
      for (unsigned i = 0;; ++i) {
        static_cast<void>(ReplaceWholeFile(file, i % 2 == 0 ? longer : shorter));
      }
    }
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + 3 * round));
    ::kill(child, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "round " << round;
    const std::string bytes = ReadBytes(file);
    EXPECT_TRUE(bytes == shorter || bytes == longer)
        << "round " << round << ": a mixed file of " << bytes.size() << " bytes";
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp"))
          << "round " << round << ": " << entry.path();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SaveUnderSignal,
                         ::testing::Values(SignalCase{"HangupOnTheRenameRoute", SIGHUP, false},
                                           SignalCase{"InterruptOnTheRenameRoute", SIGINT, false},
                                           SignalCase{"TerminateOnTheRenameRoute", SIGTERM, false},
                                           SignalCase{"HangupInPlace", SIGHUP, true},
                                           SignalCase{"InterruptInPlace", SIGINT, true},
                                           SignalCase{"TerminateInPlace", SIGTERM, true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vscope
