/*
 * Builds the application windows over a recording service the test picks, and drives captures for
 * the tests. SingleDeviceBackend offers one device with the given capability bits whose input is
 * silence. Create puts a QueuedRecordingService, or a ShortBufferService over it, in front of the
 * main, About and settings windows. Capture clicks START and, while that click runs, a
 * zero-interval timer completes one buffer per pass and hands the frame count to the caller's
 * step. TearDown destroys the three windows in reverse order while the service and state still
 * exist.
 */
#include "AppFixture.h"

#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>

namespace vscope::testing {
namespace {

class Silence final : public FrameSource {
 public:
  ReadResult Read(int16_t* dst, size_t frames) override {
    // Each frame is two int16 samples, so frames * 2 values are zeroed and dst must hold that
    // many; every call returns the full count asked for, with the flag false.
    std::fill_n(dst, frames * 2, int16_t{0});
    return {frames, false};
  }
};

class SingleDevice final : public AudioBackend {
 public:
  SingleDevice(const char* name, uint32_t formats) {
    // Copies at most one byte less than the field holds; caps_ starts zeroed, so a long name is
    // cut but stays terminated.
    std::strncpy(caps_.szPname, name, sizeof caps_.szPname - 1);
    caps_.dwFormats = formats;
    // Two channels, matching the two samples per frame that Silence writes.
    caps_.wChannels = 2;
  }
  std::vector<WAVEINCAPSA> ListDevices() override { return {caps_}; }
  MMRESULT OpenSource(uint32_t device, const WAVEFORMATEX&,
                      std::unique_ptr<FrameSource>& source) override {
    // Only device index 0 exists; any other index returns MMSYSERR_BADDEVICEID and leaves source
    // untouched. The requested format is ignored.
    if (device != 0) {
      return MMSYSERR_BADDEVICEID;
    }
    source = std::make_unique<Silence>();
    return MMSYSERR_NOERROR;
  }

 private:
  WAVEINCAPSA caps_{};
};

}  // namespace

std::unique_ptr<AudioBackend> SingleDeviceBackend(const char* name, uint32_t formats) {
  return std::make_unique<SingleDevice>(name, formats);
}

void AppFixture::Create(std::unique_ptr<AudioBackend> backend,
                        QueuedRecordingService::Filling filling, uint32_t shortBufferEvery) {
  ASSERT_TRUE(dir_.isValid());
  service = std::make_unique<QueuedRecordingService>(std::move(backend), filling);
  // The windows see `front`, but the fixture keeps `service` so that Capture can complete buffers
  // on the queue directly either way.
  RecordingService* front = service.get();
  if (shortBufferEvery > 0) {
    shortBuffers = std::make_unique<ShortBufferService>(*service, shortBufferEvery);
    front = shortBuffers.get();
  }
  state = std::make_unique<ScopeState>();
  main = std::make_unique<TFormMain>(*state, *front, messages,
                                     QFile::encodeName(ProgramPath()).toStdString());
  about = std::make_unique<TFormAbout>();
  // TearDown resets settings before main, so the window this caption callback captures outlives
  // it.
  TFormMain* window = main.get();
  settings = std::make_unique<TFormSettings>(
      *state, *front, messages,
      [window](const QString& caption) { window->setWindowTitle(caption); });
  main->SetSecondaryWindows(about.get(), settings.get());
}

void AppFixture::WriteIni(const QByteArray& bytes) const {
  QFile file(IniPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray AppFixture::IniBytes() const {
  QFile file(IniPath());
  // Returns an empty array when the file cannot be opened.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void AppFixture::TearDown() {
  // Settings and About go before main, the reverse of their creation in Create.
  settings.reset();
  about.reset();
  main.reset();
}

void AppFixture::Capture(const std::function<void(uint64_t frames)>& step) {
  // A real server brings a buffer every 100 ms however fast the passes run, so the guard is
  // a time as well as a count of passes.
  int passes = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  QTimer pump;
  pump.setInterval(0);
  QObject::connect(&pump, &QTimer::timeout, [&] {
    // Both limits must be passed: after 5000 quick passes in 2 s it keeps going until 10 s, and
    // after 10 s it keeps going until pass 5001.
    if (++passes > 5000 && std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the capture did not end";
      // Gives up by clearing Recording; from then on the check below completes no more buffers.
      state->Recording = false;
      return;
    }
    // Buffers are completed only while a device is open and recording, one per pass.
    if (state->WaveInHandle != nullptr && state->Recording) {
      service->CompleteBuffers(state->WaveInHandle, 1);
    }
    step(main->Engine().FramesShown());
  });
  pump.start();
  // The click returns only when the run has stopped, so every pump pass happens inside it.
  main->BitBtnStart->click();
  pump.stop();
}

}  // namespace vscope::testing
