#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "app/MessageBoxes.h"
#include "app/TFormAbout.h"
#include "app/TFormMain.h"
#include "app/TFormSettings.h"
#include "capture/backends/fault/ShortBufferService.h"
#include "capture/recording/QueuedRecordingService.h"
#include "state/ScopeState.h"

namespace vscope::testing {

// Answers every message box at once and remembers what it said.
class RecordingMessages final : public MessageBoxes {
 public:
  struct Shown {
    QString caption;
    QString text;
    Kind kind;
  };
  void Show(QWidget*, const QString& caption, const QString& text, Kind kind) override {
    shown.push_back({caption, text, kind});
  }
  std::vector<Shown> shown;
};

// A device set of one device with the given capability bits and a silent input.
std::unique_ptr<AudioBackend> SingleDeviceBackend(const char* name, uint32_t formats);

// The three windows as the program creates them, on a service of our choosing, with a program
// path in a temporary folder of the test's own (the INI file lands there).
class AppFixture : public ::testing::Test {
 protected:
  // With `shortBufferEvery` above 0 the windows see the service through a ShortBufferService.
  void Create(std::unique_ptr<AudioBackend> backend,
              QueuedRecordingService::Filling filling = QueuedRecordingService::Filling::Manual,
              uint32_t shortBufferEvery = 0);
  void TearDown() override;
  QString ProgramPath() const { return dir_.filePath(QStringLiteral("vantor-scope")); }
  QString IniPath() const { return dir_.filePath(QStringLiteral("vantor-scope.INI")); }
  QString Folder() const { return dir_.path(); }
  void WriteIni(const QByteArray& bytes) const;
  // The INI file's bytes; empty when there is none.
  QByteArray IniBytes() const;

  // Clicks START and, on every pass of the capture, completes one buffer and calls `step` with
  // the number of frames drawn so far; `step` ends the run (STOP, close) when it has seen enough.
  // Gives up after 5000 passes and 10 s.
  void Capture(const std::function<void(uint64_t frames)>& step);

  RecordingMessages messages;
  std::unique_ptr<QueuedRecordingService> service;
  std::unique_ptr<ShortBufferService> shortBuffers;
  std::unique_ptr<ScopeState> state;
  std::unique_ptr<TFormMain> main;
  std::unique_ptr<TFormAbout> about;
  std::unique_ptr<TFormSettings> settings;

 private:
  QTemporaryDir dir_;
};

}  // namespace vscope::testing
