// The renderer against the program's main window, driven offscreen through the same steps:
// the stored slider positions applied at the first show, the channel boxes, the Settings
// window's choices, START, one buffer per pass, STOP in the pass of the chosen frame. Both
// must hold the same pixels and the same scope state.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "MeasureCsv.h"
#include "ToolRun.h"
#include "analysis/measure/MeasurementText.h"
#include "app/ClientArea.h"
#include "app/MessageBoxes.h"
#include "app/TFormMain.h"
#include "app/TFormMeasurements.h"
#include "app/TFormSettings.h"
#include "capture/backends/file/AudioFileBackend.h"
#include "capture/recording/QueuedRecordingService.h"
#include "render/RenderOptions.h"
#include "render/StateJson.h"
#include "support/TestWav.h"

namespace vscope::testing {
namespace {

namespace fs = std::filesystem;

class NoMessages final : public MessageBoxes {
 public:
  void Show(QWidget*, const QString&, const QString& text, Kind) override {
    ADD_FAILURE() << "message box: " << text.toStdString();
  }
};

// Completes exactly one buffer whenever a pass of the capture waits for one, and lets the
// test stop the run in the pass that draws the last wanted frame.
class SteppedService final : public RecordingService {
 public:
  SteppedService(std::unique_ptr<AudioBackend> backend, uint64_t lastFrame)
      : inner_(std::move(backend), QueuedRecordingService::Filling::Manual), last_(lastFrame) {}
  void OnLastFrame(std::function<void()> onLast) { onLast_ = std::move(onLast); }

  uint32_t waveInGetNumDevs() override { return inner_.waveInGetNumDevs(); }
  MMRESULT waveInGetDevCapsA(uint32_t id, WAVEINCAPSA* caps, uint32_t size) override {
    return inner_.waveInGetDevCapsA(id, caps, size);
  }
  MMRESULT waveInOpen(HWAVEIN* handle, uint32_t id, const WAVEFORMATEX* format, uintptr_t callback,
                      uintptr_t instance, uint32_t flags) override {
    return inner_.waveInOpen(handle, id, format, callback, instance, flags);
  }
  MMRESULT waveInPrepareHeader(HWAVEIN h, WAVEHDR* header, uint32_t size) override {
    return inner_.waveInPrepareHeader(h, header, size);
  }
  MMRESULT waveInAddBuffer(HWAVEIN h, WAVEHDR* header, uint32_t size) override {
    return inner_.waveInAddBuffer(h, header, size);
  }
  MMRESULT waveInStart(HWAVEIN h) override { return inner_.waveInStart(h); }
  MMRESULT waveInReset(HWAVEIN h) override { return inner_.waveInReset(h); }
  MMRESULT waveInUnprepareHeader(HWAVEIN h, WAVEHDR* header, uint32_t size) override {
    return inner_.waveInUnprepareHeader(h, header, size);
  }
  MMRESULT waveInClose(HWAVEIN h) override { return inner_.waveInClose(h); }
  void WaitForRecorded(HWAVEIN h, std::chrono::milliseconds) override {
    inner_.CompleteBuffers(h, 1);
    if (passes_++ == last_ && onLast_) {
      onLast_();
    }
  }

 private:
  QueuedRecordingService inner_;
  uint64_t last_;
  uint64_t passes_ = 0;
  std::function<void()> onLast_;
};

struct MatchCase {
  const char* label;
  uint32_t rate;
  size_t buffers;  // the file's length in 100 ms buffers
  QStringList options;
};
void PrintTo(const MatchCase& c, std::ostream* os) {
  *os << c.label;
}

// Whether the window came on the screen within a few seconds; an X server shows it a moment
// after the show.
bool WaitForExposure(const QWindow& window) {
  const QDeadlineTimer deadline(5000);
  while (!window.isExposed() && !deadline.hasExpired()) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
  return window.isExposed();
}

class WindowMatch : public ::testing::TestWithParam<MatchCase> {
 protected:
  fs::path Path(const char* name) const { return dir.path() / name; }
  // The case's recording as in.wav: a tone on each channel, the second an octave higher.
  void WriteCaseTones(const MatchCase& c) const {
    const double period = c.rate / 1102.5;
    WriteStereoWav(
        Path("in.wav"), c.rate,
        ToneFrames(c.buffers * c.rate / 10, {period, 10000, 500}, {period / 2, 5000, -200}));
  }

  // What the case's options tell the window, as the renderer reads them.
  static RenderSettings CaseSettings(const MatchCase& c) {
    std::vector<std::string> stored;
    for (const QString& option : c.options) {
      stored.push_back(option.toStdString());
    }
    std::vector<std::string_view> views(stored.begin(), stored.end());
    views.insert(views.end(), {"in.wav", "out.png"});
    const ParsedOptions parsed = ParseRenderOptions(views);
    EXPECT_EQ(parsed.error, "");
    return parsed.options.settings;
  }

  // The program's windows play the file as the options describe; returns the frames drawn.
  // START is pressed once the window is on the screen, or at once where `atShow`.
  uint64_t PlayInTheWindow(const RenderSettings& settings, uint64_t lastFrame, bool atShow = false,
                           const std::function<void()>& beforeStart = {}) {
    QFile ini(Arg(Path("vantor-scope.INI")));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Scales]\r\nAX=%1\r\nAY=%2\r\nFX=%3\r\nFY=%4\r\n")
                  .arg(settings.timeBase)
                  .arg(settings.timeAmp)
                  .arg(settings.span)
                  .arg(settings.freqAmp)
                  .toLatin1());
    ini.close();

    std::string error;
    std::unique_ptr<AudioBackend> backend = CreateAudioFileBackend(Path("in.wav"), error);
    EXPECT_TRUE(backend) << error;
    service = std::make_unique<SteppedService>(std::move(backend), lastFrame);
    state = std::make_unique<ScopeState>();
    main = std::make_unique<TFormMain>(*state, *service, messages, Path("vantor-scope").string());
    TFormMain* window = main.get();
    settingsWindow = std::make_unique<TFormSettings>(
        *state, *service, messages,
        [window](const QString& caption) { window->setWindowTitle(caption); });
    main->SetSecondaryWindows(nullptr, settingsWindow.get());

    // Ticked or not before the window shows, so no click handler runs.
    main->CheckBoxA1->setChecked(settings.boxes.CheckBoxA1);
    main->CheckBoxA2->setChecked(settings.boxes.CheckBoxA2);
    main->CheckBoxF1->setChecked(settings.boxes.CheckBoxF1);
    main->CheckBoxF2->setChecked(settings.boxes.CheckBoxF2);
    const int menuHeight = main->height() - kDefaultClientHeight;
    main->resize(settings.width, settings.height + menuHeight);
    main->show();
    EXPECT_EQ(main->Client->size(), QSize(settings.width, settings.height));
    // A user presses START on a window already on the screen: on an X server that comes a
    // moment after the show.
    if (!atShow) {
      EXPECT_TRUE(WaitForExposure(*main->windowHandle()));
    }

    if (settingsWindow->ChBoxSyncro1->isChecked() != settings.syncCh1) {
      settingsWindow->ChBoxSyncro1->click();
    }
    if (settingsWindow->ChBoxSyncro2->isChecked() != settings.syncCh2) {
      settingsWindow->ChBoxSyncro2->click();
    }
    if (settings.dcRemoval) {
      settingsWindow->ChBoxDCoffset->click();
    }
    service->OnLastFrame([window] { window->BitBtnStart->click(); });
    if (beforeStart) {
      beforeStart();
    }
    main->BitBtnStart->click();  // returns when the run has stopped
    return main->Engine().FramesShown();
  }

  // The Measurements window, kept after STOP, shows the renderer's figures of the last frame.
  void ExpectRenderedMeasurements(uint64_t frame) const {
    const std::optional<Measurements> rendered = ReadMeasureCsv(Path("measure.csv"), frame);
    ASSERT_TRUE(rendered);
    ASSERT_NE(main->FormMeasurements(), nullptr);
    const auto& rows = main->FormMeasurements()->Rows();
    const std::vector<MeasurementLine> lines = MeasurementLines(*rendered);
    ASSERT_EQ(rows.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(rows[i].label->text().toStdString(), lines[i].label);
      EXPECT_EQ(rows[i].channel1->text().toStdString(), lines[i].channel1) << lines[i].label;
      EXPECT_EQ(rows[i].channel2->text().toStdString(), lines[i].channel2) << lines[i].label;
    }
  }

  void TearDown() override {
    settingsWindow.reset();
    main.reset();
  }

  TempDir dir;
  NoMessages messages;
  std::unique_ptr<SteppedService> service;
  std::unique_ptr<ScopeState> state;
  std::unique_ptr<TFormMain> main;
  std::unique_ptr<TFormSettings> settingsWindow;
};

TEST_P(WindowMatch, SamePixelsAndStateAsTheProgram) {
  const MatchCase& c = GetParam();
  WriteCaseTones(c);

  QStringList args = c.options;
  args << Arg(Path("in.wav")) << Arg(Path("out.png")) << "--json" << Arg(Path("state.json"))
       << "--measure" << Arg(Path("measure.csv"));
  const ToolRun run = RunRenderTool(args, EnvironmentWithoutQt());
  ASSERT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();

  // The Measurements window open through the run: it draws nothing on the main window.
  const RenderSettings settings = CaseSettings(c);
  const uint64_t lastFrame = settings.frame.value_or(c.buffers - 1);
  ASSERT_EQ(PlayInTheWindow(settings, lastFrame, false, [this] { main->MenuMeasure->trigger(); }),
            lastFrame + 1);
  ExpectRenderedMeasurements(lastFrame);

  const Surface& surface = main->WindowSurface();
  const QImage picture = QImage(Arg(Path("out.png"))).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(picture.size(), QSize(surface.Width(), surface.Height()));
  int differing = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if ((picture.pixel(x, y) & 0xFFFFFFu) != surface.Pixel(x, y) && differing++ == 0) {
        ADD_FAILURE() << "first different pixel at " << x << ", " << y;
      }
    }
  }
  EXPECT_EQ(differing, 0);

  QFile json(Arg(Path("state.json")));
  ASSERT_TRUE(json.open(QIODevice::ReadOnly));
  EXPECT_EQ(json.readAll().toStdString(), StateJson(*state));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowMatch,
    ::testing::Values(
        MatchCase{"Default", 44100, 10, {}},
        MatchCase{"ScalesSyncDcAndSize",
                  44100,
                  10,
                  {"--size", "800x600", "--time-base", "4", "--time-amp", "2", "--span", "3",
                   "--freq-amp", "5", "--sync", "1,2", "--dc-removal", "--frame", "4"}},
        MatchCase{"LowRateRingWrapped",
                  22050,
                  15,
                  {"--time-channels", "1", "--spectrum-channels", "2", "--time-base", "7"}},
        MatchCase{"NoSpectrumNoTraces",
                  44100,
                  15,
                  {"--spectrum-channels", "none", "--time-channels", "none", "--sync", "2",
                   "--frame", "12", "--size", "632x487"}}),
    [](const auto& param) { return std::string(param.param.label); });

// The window on a screen that Qt scales (QT_SCALE_FACTOR, which this binary's CTest entries
// for 200 % and 150 % set, or an X server's Xft.dpi) against the renderer at that --scale, run
// as from a plain shell: the client area's surface, what its paint puts on the screen, and on
// an X server the window's pixels there hold the renderer's picture pixel for pixel.
class ScaledWindowMatch : public WindowMatch {};

TEST_P(ScaledWindowMatch, TheClientAreaShowsTheRenderAtTheScreensScale) {
  const double scale = QGuiApplication::primaryScreen()->devicePixelRatio();
  if (scale == 1.0) {
    GTEST_SKIP() << "needs a scaled screen (QT_SCALE_FACTOR or Xft.dpi), as its CTest entries set";
  }
  const MatchCase& c = GetParam();
  WriteCaseTones(c);
  QStringList args = c.options;
  args << "--scale" << QString::number(scale) << Arg(Path("in.wav")) << Arg(Path("out.png"));
  const ToolRun run = RunRenderTool(args, EnvironmentWithoutQt());
  ASSERT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();

  const RenderSettings settings = CaseSettings(c);
  const uint64_t lastFrame = settings.frame.value_or(c.buffers - 1);
  ASSERT_EQ(PlayInTheWindow(settings, lastFrame), lastFrame + 1);
  ASSERT_EQ(main->Client->devicePixelRatioF(), scale);

  const QImage picture = QImage(Arg(Path("out.png"))).convertToFormat(QImage::Format_RGB32);
  const Surface& surface = main->WindowSurface();
  ASSERT_EQ(picture.size(), QSize(surface.Width(), surface.Height()));
  // The panels paint themselves over the client area; their device pixels, and one more
  // around them, are theirs.
  auto underPanel = [&](int x, int y) {
    const QPointF at((x + 0.5) / scale, (y + 0.5) / scale);
    for (const QWidget* panel : {main->PanelTime, main->PanelControl, main->PanelFreq}) {
      if (QRectF(panel->geometry()).adjusted(-1, -1, 1, 1).contains(at)) {
        return true;
      }
    }
    return false;
  };
  // The client area's pixels found in `image` of the whole window (or of the client area
  // alone, at offset 0), but for the panels'. Where the client area starts between two device
  // pixels, Qt rounds it down the window by half a pixel, and its last row can fall beyond the
  // window's pixels.
  auto differing = [&](const QImage& image, QPoint offset, const char* what) {
    int count = 0;
    for (int y = 0; y < std::min(picture.height(), image.height() - offset.y()); ++y) {
      for (int x = 0; x < std::min(picture.width(), image.width() - offset.x()); ++x) {
        const uint32_t want = picture.pixel(x, y) & 0xFFFFFFu;
        if (!underPanel(x, y) &&
            (image.pixel(x + offset.x(), y + offset.y()) & 0xFFFFFFu) != want && count++ == 0) {
          ADD_FAILURE() << "first pixel " << what << " differently at " << x << ", " << y;
        }
      }
    }
    return count;
  };
  int drawn = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if ((picture.pixel(x, y) & 0xFFFFFFu) != surface.Pixel(x, y) && drawn++ == 0) {
        ADD_FAILURE() << "first pixel drawn differently at " << x << ", " << y;
      }
    }
  }
  EXPECT_EQ(drawn, 0);
  const QImage shot = main->Client->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), picture.size());
  EXPECT_EQ(differing(shot, QPoint(0, 0), "shown"), 0);
  // The frames went to the window's backing store without a paint event where the client area
  // starts on a whole device pixel, else by paint events; the store holds the picture either way.
  QApplication::processEvents();  // the paint events of the last frame, where it asked for them
  QPaintDevice* device = main->backingStore()->paintDevice();
  ASSERT_TRUE(device != nullptr && device->devType() == QInternal::Image);
  const QImage store = static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32);
  const QPointF exact = QPointF(main->Client->mapTo(main.get(), QPoint(0, 0))) * scale;
  const QPoint offset = exact.toPoint();
  if (QPointF(offset) == exact) {
    EXPECT_GT(main->Client->ShownDirectly(), 0u);
  }
  EXPECT_EQ(differing(store, offset, "stored"), 0);
  // On an X server, the window's pixels as the server holds them: what a screenshot shows.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    QWindow* handle = main->windowHandle();
    ASSERT_TRUE(WaitForExposure(*handle));
    QApplication::processEvents();
    const QImage screen =
        handle->screen()->grabWindow(main->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differing(screen, offset, "on the X server"), 0);
  }
}

// START pressed as the window shows, before the screen has it: the frames that come before
// its store has an image go by paint events, and every frame is drawn.
TEST_P(ScaledWindowMatch, StartPressedAsTheWindowShowsDrawsEveryFrame) {
  if (QGuiApplication::primaryScreen()->devicePixelRatio() == 1.0) {
    GTEST_SKIP() << "needs a scaled screen (QT_SCALE_FACTOR or Xft.dpi), as its CTest entries set";
  }
  const MatchCase& c = GetParam();
  WriteCaseTones(c);
  const RenderSettings settings = CaseSettings(c);
  const uint64_t lastFrame = settings.frame.value_or(c.buffers - 1);
  EXPECT_EQ(PlayInTheWindow(settings, lastFrame, true), lastFrame + 1);
}

INSTANTIATE_TEST_SUITE_P(Table, ScaledWindowMatch,
                         ::testing::Values(MatchCase{"Default", 44100, 6, {}},
                                           MatchCase{
                                               "ScalesSyncAndOddSize",
                                               44100,
                                               8,
                                               {"--size", "801x601", "--time-base", "4", "--span",
                                                "3", "--sync", "1,2", "--frame", "4"}},
                                           MatchCase{"SmallestOneChannelEach",
                                                     22050,
                                                     6,
                                                     {"--size", "632x487", "--time-channels", "2",
                                                      "--spectrum-channels", "1"}}),
                         [](const auto& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace vscope::testing
