#pragma once

// Running vantor-scope-render as a process, and the small WAV files and readers its tests use.

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vscope::testing {

struct ToolRun {
  bool exitedNormally = false;  // false for a crash or a hang
  int exitCode = -1;
  QString out;
  QString err;
};

ToolRun RunRenderTool(const QStringList& args,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// The test's environment without any of Qt's variables (QT_SCALE_FACTOR, QT_FONT_DPI, ...): the
// renderer as run from a plain shell, whatever the test itself runs under.
QProcessEnvironment EnvironmentWithoutQt();

// The tool with its address space limited to `bytes`, as a memory limit leaves a program: an
// allocation past it fails.
ToolRun RunRenderToolWithin(uint64_t bytes, const QStringList& args);

// One channel of a test signal: a sine of `period` samples (none when 0) around `offset`.
struct ToneChannel {
  double period = 0;
  double amplitude = 0;
  int16_t offset = 0;
};

// Interleaved 16-bit stereo frames, each sine starting at phase 0 on the first frame.
std::vector<int16_t> ToneFrames(size_t frames, ToneChannel ch1, ToneChannel ch2);

void WriteStereoWav(const std::filesystem::path& path, uint32_t rate,
                    const std::vector<int16_t>& samples);

QJsonObject ReadJson(const std::filesystem::path& path);

// A JSON array of numbers, such as a spectrum.
std::vector<double> Numbers(const QJsonValue& value);

QString Arg(const std::filesystem::path& path);

// Interleaved stereo frames made from integers alone, so that no maths library can shift a bit:
// a triangle on channel 1 and a square on channel 2, each with seeded noise on top.
std::vector<int16_t> SeededFrames(uint32_t seed, size_t frames);

// The file's SHA-256 in hex; empty when it cannot be read.
QString Sha256(const std::filesystem::path& path);

}  // namespace vscope::testing
