/*
 * Holds helpers the render-tool tests share. They make stereo test signals, either seeded noise on
 * a triangle and a square wave or sine tones with an offset, and write them as WAV files. They run
 * the renderer through QProcess and read back its JSON state, a file's SHA-256 and the numbers in
 * a JSON array. RunRenderTool and RunRenderToolWithin wait up to 60 s; on timeout they kill the
 * process and return the ToolRun as constructed, with nothing from the run filled in.
 * RunRenderToolWithin also caps the child's address space. Paths reach Qt through Arg.
 */
#include "ToolRun.h"

#include <sys/resource.h>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <cmath>
#include <numbers>
#include <random>

#include "support/TestWav.h"

namespace vscope::testing {

// std::mt19937 output is fixed by the standard, and each frame draws channel 1's noise before
// channel 2's, so a seed always yields the same samples; the pinned picture hashes depend on this.
std::vector<int16_t> SeededFrames(uint32_t seed, size_t frames) {
  std::mt19937 noise(seed);
  // The seed sets both shapes: seed 1 gives a 48-sample triangle and a square that flips every 60
  // samples.
  const auto triangle = static_cast<int64_t>(37 + seed * 11);
  const auto square = static_cast<int64_t>(53 + seed * 7);
  std::vector<int16_t> samples(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const auto t = static_cast<int64_t>(i % static_cast<size_t>(triangle));
    const int64_t ramp = t < triangle / 2 ? t : triangle - t;
    // The ramp runs from 0 to triangle / 2, which maps it to -12000..12000; the noise adds
    // -1000..1000. Seed 1: t = 12 gives 12 × 24000 / 24 - 12000 = 0 before the noise.
    const int64_t ch1 = ramp * 24000 / (triangle / 2) - 12000 + int64_t(noise() % 2001) - 1000;
    // Gives ±6000 with a +300 offset and ±400 of noise, so channel 2 stays between 5900 and 6700
    // or between -6100 and -5300.
    const int64_t ch2 = ((i / static_cast<size_t>(square)) % 2 == 0 ? 6000 : -6000) + 300 +
                        int64_t(noise() % 801) - 400;
    samples[2 * i] = static_cast<int16_t>(ch1);
    samples[2 * i + 1] = static_cast<int16_t>(ch2);
  }
  return samples;
}

// The hex digest, or an empty QString when the file cannot be opened.
QString Sha256(const std::filesystem::path& path) {
  QFile file(Arg(path));
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  return QString::fromLatin1(
      QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

ToolRun RunRenderTool(const QStringList& args, const QProcessEnvironment& env) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(VS_RENDER_TOOL), args);
  ToolRun run;
  // 60 s; standard output and error are read only after the process has finished.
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

QProcessEnvironment EnvironmentWithoutQt() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& name : env.keys()) {
    if (name.startsWith(QStringLiteral("QT_"))) {
      env.remove(name);
    }
  }
  return env;
}

ToolRun RunRenderToolWithin(uint64_t bytes, const QStringList& args) {
  QProcess process;
  // One malloc arena: each further thread's arena would take 64 MB of address space without
  // using it, so the limit would count threads rather than memory.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
  process.setProcessEnvironment(env);
  // The modifier runs in the child between fork and exec, so RLIMIT_AS, soft and hard, binds only
  // the tool and not the test process.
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

// Writes interleaved frames, channel 1 then channel 2. A period in samples of zero or less gives
// the constant offset; otherwise sin starts at 0 and rises, and lround rounds halves away from
// zero.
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

// Gives an empty object when the file cannot be opened or parsed, and also when the document is
// not an object.
QJsonObject ReadJson(const std::filesystem::path& path) {
  QFile file(Arg(path));
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  return error.error == QJsonParseError::NoError ? document.object() : QJsonObject();
}

// A value that is not an array gives an empty vector; an element that is not a number comes back
// as 0.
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
