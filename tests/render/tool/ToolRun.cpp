#include "ToolRun.h"

#include <sys/resource.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <cmath>
#include <numbers>

#include "support/TestWav.h"

namespace vscope::testing {

ToolRun RunRenderTool(const QStringList& args, const QProcessEnvironment& env) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(VS_RENDER_TOOL), args);
  ToolRun run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.exitedNormally = process.exitStatus() == QProcess::NormalExit;
  run.exitCode = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

ToolRun RunRenderToolWithin(uint64_t bytes, const QStringList& args) {
  QProcess process;
  // One malloc arena: each further thread's arena would take 64 MB of address space without
  // using it, so the limit would count threads rather than memory.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
  process.setProcessEnvironment(env);
  process.setChildProcessModifier([bytes] {
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
  });
  process.start(QStringLiteral(VS_RENDER_TOOL), args);
  ToolRun run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.exitedNormally = process.exitStatus() == QProcess::NormalExit;
  run.exitCode = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

std::vector<int16_t> ToneFrames(size_t frames, ToneChannel ch1, ToneChannel ch2) {
  std::vector<int16_t> samples(frames * 2);
  const auto sample = [](const ToneChannel& c, size_t i) {
    const double wave =
        c.period > 0
            ? c.amplitude * std::sin(2 * std::numbers::pi * static_cast<double>(i) / c.period)
            : 0.0;
    return static_cast<int16_t>(std::lround(c.offset + wave));
  };
  for (size_t i = 0; i < frames; ++i) {
    samples[2 * i] = sample(ch1, i);
    samples[2 * i + 1] = sample(ch2, i);
  }
  return samples;
}

void WriteStereoWav(const std::filesystem::path& path, uint32_t rate,
                    const std::vector<int16_t>& samples) {
  WriteFile(path, StereoWav(rate, samples));
}

QJsonObject ReadJson(const std::filesystem::path& path) {
  QFile file(Arg(path));
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  return error.error == QJsonParseError::NoError ? document.object() : QJsonObject();
}

std::vector<double> Numbers(const QJsonValue& value) {
  std::vector<double> numbers;
  for (const QJsonValue& v : value.toArray()) {
    numbers.push_back(v.toDouble());
  }
  return numbers;
}

QString Arg(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

}  // namespace vscope::testing
