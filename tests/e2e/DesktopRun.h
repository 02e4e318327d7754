#pragma once

// The real program on a real display server, driven from outside as a user's desktop drives
// it: started from an argument list, found and clicked with the server's own tools, watched
// through the counters it writes (VANTOR_SCOPE_STATS) and through /proc.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <optional>

namespace vscope::testing {

using Clock = std::chrono::steady_clock;

// Runs a program from an argument list and returns its standard output, or nothing when it
// fails or runs over 10 s.
std::optional<QByteArray> RunTool(const QString& program, const QStringList& arguments,
                                  const QProcessEnvironment& env);

// A field of /proc/PID/status in kB ("VmRSS", "VmHWM"), or -1.
long StatusKb(qint64 pid, const char* field);

// The capture counters the program last wrote; zero before the first write.
struct Counters {
  quint64 frames = 0;
  quint64 tick = 0;
};

// The program with the simulated test-signal devices, its own folder (for its INI file and
// its counters), on the display that `env` names.
class ProgramRun {
 public:
  explicit ProgramRun(QProcessEnvironment env);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  bool Start();
  Counters Read() const;
  // Waits up to `timeout` until the program has drawn `frames` frames; the last counters.
  Counters WaitForFrames(quint64 frames, std::chrono::seconds timeout) const;
  qint64 Pid() const { return process_.processId(); }
  QProcess& Process() { return process_; }
  const QProcessEnvironment& Env() const { return env_; }

 private:
  QTemporaryDir dir_;
  QProcessEnvironment env_;
  QProcess process_;
};

}  // namespace vscope::testing
