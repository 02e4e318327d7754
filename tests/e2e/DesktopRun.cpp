#include "DesktopRun.h"

#include <QFile>
#include <QThread>

namespace vscope::testing {

std::optional<QByteArray> RunTool(const QString& program, const QStringList& arguments,
                                  const QProcessEnvironment& env) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(program, arguments);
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
  const QByteArray key = QByteArray(field) + ':';
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(key)) {
      return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
  }
  return -1;
}

ProgramRun::ProgramRun(QProcessEnvironment env) : env_(std::move(env)) {
  env_.insert(QStringLiteral("VANTOR_SCOPE_AUDIO"), QStringLiteral("sim"));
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
  while (counters.frames < frames && Clock::now() < end) {
    QThread::msleep(100);
    counters = Read();
  }
  return counters;
}

}  // namespace vscope::testing
