/*
 * Launches and drives the program and a private Xvfb from outside through child processes, for
 * end-to-end tests. Every outside tool runs through RunTool, which returns standard output only on
 * a clean exit within ten seconds. Window lookup, geometry and the START click are xdotool calls
 * built on RunTool. PrivateXServer::Start writes DISPLAY into the environment, so it must run
 * before that environment is handed to ProgramRun or the xdotool helpers. ProgramRun's temporary
 * folder holds both the copied program and the counters file that Read parses.
 */
#include "DesktopRun.h"

#include <QFile>
#include <QThread>

namespace vscope::testing {

std::optional<QByteArray> RunTool(const QString& program, const QStringList& arguments,
                                  const QProcessEnvironment& env) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(program, arguments);
  // A timeout, a crash and a nonzero exit code all count as failure; a child still running after
  // the timeout is killed and reaped before returning.
  if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
    return std::nullopt;
  }
  return process.readAllStandardOutput();
}

long StatusKb(qint64 pid, const char* field) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) {
    return -1;
  }
  // Lines look like "VmRSS:    1234 kB"; keeping the colon in the key stops a longer field name
  // with the same prefix from matching, and the first word after it gives 1234.
  const QByteArray key = QByteArray(field) + ':';
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(key)) {
      return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
  }
  return -1;
}

PrivateXServer::~PrivateXServer() {
  if (xvfb_.state() != QProcess::NotRunning) {
    xvfb_.terminate();
    xvfb_.waitForFinished(5000);
  }
}

// With -displayfd 1, Xvfb writes the display number it chose, ended by a newline, to its standard
// output; e.g. "3\n" becomes DISPLAY=:3.
bool PrivateXServer::Start(const QString& screen, QProcessEnvironment& env) {
  xvfb_.start(QStringLiteral("Xvfb"),
              {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
               QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  if (!xvfb_.waitForStarted(10000)) {
    return false;
  }
  const auto end = Clock::now() + std::chrono::seconds(30);
  QByteArray number;
  // Output may arrive in pieces, so it is gathered until the newline, giving up after 30 s.
  while (!number.endsWith('\n')) {
    if (Clock::now() > end) {
      return false;
    }
    xvfb_.waitForReadyRead(200);
    number += xvfb_.readAllStandardOutput();
  }
  env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(number.trimmed().toInt()));
  return true;
}

std::optional<Geometry> WindowGeometry(const QByteArray& window, const QProcessEnvironment& env) {
  const auto shell = RunTool(
      QStringLiteral("xdotool"),
      {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromLatin1(window)},
      env);
  if (!shell) {
    return std::nullopt;
  }
  Geometry g;
  int found = 0;
  for (const QByteArray& line : shell->split('\n')) {
    const QList<QByteArray> pair = line.split('=');
    if (pair.size() != 2) {
      continue;
    }
    int* field = pair[0] == "X"        ? &g.x
                 : pair[0] == "Y"      ? &g.y
                 : pair[0] == "WIDTH"  ? &g.width
                 : pair[0] == "HEIGHT" ? &g.height
                                       : nullptr;
    if (field != nullptr) {
      *field = pair[1].trimmed().toInt();
      ++found;
    }
  }
  // The result exists only when all four keys appeared in xdotool's --shell output.
  return found == 4 ? std::optional(g) : std::nullopt;
}

QByteArray FindWindow(const QString& title, const QProcessEnvironment& env,
                      std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    const auto found = RunTool(QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), title},
                               env);
    // xdotool search fails while nothing matches yet, so failure here just means trying again;
    // with several matches the first id listed is used.
    if (found && !found->trimmed().isEmpty()) {
      return found->trimmed().split('\n').first();
    }
    if (Clock::now() > end) {
      return {};
    }
    QThread::msleep(50);
  }
}

bool ClickStartButton(const QByteArray& window, const QProcessEnvironment& env, int scale) {
  constexpr int kClientHeight = 508;
  constexpr int kStartX = 10 + 44 + 75 / 2;  // PanelControl left + button left + half its width
  constexpr int kStartY = 229 + 6 + 27 / 2;  // PanelControl top + button top + half its height
  const auto g = WindowGeometry(window, env);
  if (!g) {
    return false;
  }
  // The client area is the window's lowest part; e.g. y=0 and height 548 at scale 1 give clientTop
  // 40, so the click lands at (x+91, 288).
  const int clientTop = g->y + g->height - kClientHeight * scale;
  return RunTool(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(g->x + kStartX * scale),
                  QString::number(clientTop + kStartY * scale), QStringLiteral("click"),
                  QStringLiteral("1")},
                 env)
      .has_value();
}

// dir_ is declared before env_, so it already exists when the counters path is built from it.
ProgramRun::ProgramRun(QProcessEnvironment env, const QString& audio) : env_(std::move(env)) {
  env_.insert(QStringLiteral("VANTOR_SCOPE_AUDIO"), audio);
  env_.insert(QStringLiteral("VANTOR_SCOPE_STATS"), dir_.filePath(QStringLiteral("stats")));
}

ProgramRun::~ProgramRun() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

bool ProgramRun::Start() {
  // A copy of the program of its own, so that its INI file lands in the run's folder.
  const QString program = dir_.filePath(QStringLiteral("vantor-scope"));
  if (!dir_.isValid() || !QFile::copy(QStringLiteral(VS_PROGRAM), program)) {
    return false;
  }
  process_.setProcessEnvironment(env_);
  // The program's error output goes straight to the test's, while its standard output stays with
  // the QProcess.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(program, {});
  return process_.waitForStarted(10000);
}

Counters ProgramRun::Read() const {
  Counters counters;
  QFile file(dir_.filePath(QStringLiteral("stats")));
  if (!file.open(QIODevice::ReadOnly)) {
    return counters;
  }
  // Only "frames N" and "tick N" lines are taken; other lines are ignored, and a missing file
  // leaves both counters at zero.
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QList<QByteArray> pair = line.split(' ');
    if (pair.size() == 2 && pair[0] == "frames") {
      counters.frames = pair[1].toULongLong();
    } else if (pair.size() == 2 && pair[0] == "tick") {
      counters.tick = pair[1].toULongLong();
    }
  }
  return counters;
}

Counters ProgramRun::WaitForFrames(quint64 frames, std::chrono::seconds timeout) const {
  const auto end = Clock::now() + timeout;
  Counters counters = Read();
  // Polls every 100 ms; on timeout it still returns the last counters, so the caller can report
  // how many frames arrived.
  while (counters.frames < frames && Clock::now() < end) {
    QThread::msleep(100);
    counters = Read();
  }
  return counters;
}

}  // namespace vscope::testing
