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

// An X server of the test's own (Xvfb, no window manager). It picks a free display itself and
// names it on its standard output, so parallel runs never share one.
class PrivateXServer {
 public:
  PrivateXServer() = default;
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // Starts it with the screen given as WIDTHxHEIGHTxDEPTH and puts its display into `env`;
  // false when it named none in time.
  bool Start(const QString& screen, QProcessEnvironment& env);

 private:
  QProcess xvfb_;
};

// Where a window is on the screen, its frame included (none on a bare X server).
struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};
std::optional<Geometry> WindowGeometry(const QByteArray& window, const QProcessEnvironment& env);

// The first visible window whose title matches `title` (a regular expression), waiting up to
// `timeout` for it; empty when none came.
QByteArray FindWindow(const QString& title, const QProcessEnvironment& env,
                      std::chrono::milliseconds timeout);

// Clicks the main window's START / STOP button, as a user's pointer would, in a program that
// Qt scales by `scale` (the server counts device pixels).
bool ClickStartButton(const QByteArray& window, const QProcessEnvironment& env, int scale = 1);

// The capture counters the program last wrote; zero before the first write.
struct Counters {
  quint64 frames = 0;
  quint64 tick = 0;
};

// The program with its own folder (for its INI file and its counters), on the display that
// `env` names, recording from `audio` (VANTOR_SCOPE_AUDIO): the simulated test-signal devices
// unless told otherwise.
class ProgramRun {
 public:
  explicit ProgramRun(QProcessEnvironment env, const QString& audio = QStringLiteral("sim"));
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
