#include "app/TFormMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "app/CaptionButton.h"
#include "app/ClientArea.h"
#include "app/MenuCommands.h"
#include "app/MessageBoxes.h"
#include "app/PassPump.h"
#include "app/ProgramIcon.h"
#include "app/TFormAbout.h"
#include "app/TFormSettings.h"
#include "app/TrackBar.h"
#include "app/WindowSizeCap.h"
#include "app/X11Background.h"
#include "capture/engine/DeviceSelection.h"
#include "display/ClientPaint.h"
#include "display/Colors.h"
#include "display/FramePipeline.h"
#include "display/Layout.h"
#include "display/SpectrumPlot.h"
#include "display/TimePlot.h"
#include "settings/ScalePersistence.h"
#include "state/ScaleDefaults.h"
#include "state/ScaleTables.h"

namespace vscope {
namespace {

constexpr int kClientWidth = 694;
constexpr int kClientHeight = 508;
constexpr int kMinClientWidth = 632;
constexpr int kMinClientHeight = 487;

// The stored slider positions see a TrackBar through this.
class TrackBarControl final : public SliderControl {
 public:
  explicit TrackBarControl(TrackBar& bar) : bar_(bar) {}
  int32_t Position() const override { return bar_.Position(); }
  void SetPosition(int32_t position) override { bar_.SetPosition(position); }

 private:
  TrackBar& bar_;
};

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

TFormMain::TFormMain(ScopeState& state, RecordingService& service, MessageBoxes& messages,
                     std::string programPath)
    : s_(state),
      service_(service),
      messages_(messages),
      programPath_(std::move(programPath)),
      engine_(state, service),
      controller_(state, engine_) {
  setWindowTitle(QString::fromUtf8(ApplicationTitle));
  setWindowIcon(ProgramIcon());
  windowSurface_.SetTextPainter(&textPainter_);
  Client = new ClientArea(windowSurface_, this);
  Client->setMinimumSize(kMinClientWidth, kMinClientHeight);
  setCentralWidget(Client);
  CreateMenu();
  CreateControls();
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  CapSize();

  s_.SyncCh1 = true;
  const StartDevice device = SelectStartDevice(s_, service_);
  if (device.message) {
    messages_.Show(this, QString::fromUtf8(ApplicationTitle), Text(*device.message),
                   MessageBoxes::Kind::Information);
  }
  setWindowTitle(Text(device.caption));
  SetScaleDefaults(s_);
  LabFreqPoints->setText(QStringLiteral("Displayed Harmonics - %1").arg(s_.HarmonicsShown));
  LabTimePoints->setText(QStringLiteral("Displayed Samples - %1").arg(s_.SamplesShown));

  engine_.SetFrameHandler([this] {
    ProcessFrame(s_, windowSurface_, Boxes());
    Client->ShowChanges();
    ShowMeasurements();
  });
  Client->SetHover(
      [this](const QPoint& local, const QPoint& global) { ShowReadout(local, global); });
  BindPassPump(engine_, service_, this);
  // Qt sizes the client area while showing the window, before the show event: the stored
  // slider positions must apply first, so that the first paint draws their scales once.
  Client->SetSizeChanged([this] {
    if (shown_) {
      FormPaint();
    }
  });
}

TFormMain::~TFormMain() {
  // The device is closed before the plot bitmaps go with the state's owner.
  engine_.Stop();
  // The bitmaps are placed on this window's surface, which goes with the window; the state
  // keeps their pixels.
  s_.TimeBitmap = Surface(s_.TimeBitmap);
  s_.FreqBitmap = Surface(s_.FreqBitmap);
}

void TFormMain::SetSecondaryWindows(TFormAbout* about, TFormSettings* settings) {
  about_ = about;
  settings_ = settings;
  ShowStartButton();
}

CheckBoxStates TFormMain::Boxes() const {
  return {CheckBoxA1->isChecked(), CheckBoxA2->isChecked(), CheckBoxF1->isChecked(),
          CheckBoxF2->isChecked()};
}

// A window manager or a script may ask for any size; the client area stops at the cap, which
// counts device pixels: on a screen at 200 % the surface and the backing store then cost what
// they do at 100 %, not four times that.
void TFormMain::CapSize() {
  const int side = MaxLogicalClientSide(devicePixelRatioF());
  Client->setMaximumSize(side, side);
  // The window itself stops where the client area does, so that its backing store does too.
  setMaximumSize(side, side + menuBar()->sizeHint().height());
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
// A screen whose scale changes under the window.
bool TFormMain::event(QEvent* event) {
  if (event->type() == QEvent::DevicePixelRatioChange) {
    CapSize();
  }
  return QMainWindow::event(event);
}
#endif

void TFormMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shown_) {
    shown_ = true;
    // The screen the window opened on, and each it moves to, sets the cap in logical pixels.
    CapSize();
    connect(windowHandle(), &QWindow::screenChanged, this, &TFormMain::CapSize);
    WindowSizeCap::Install(this);
    // Where the window grows, the X server shows the client area's colour until the paint.
    SetX11Background(this, FormBackColor);
    FormShow();
    if (const QScreen* screen = this->screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  if (!painted_) {
    FormPaint();
  }
}

void TFormMain::FormShow() {
  TrackBarControl ax(*TBarAX), ay(*TBarAY), fx(*TBarFX), fy(*TBarFY);
  LoadScales(ScaleSliders{ax, ay, fx, fy}, programPath_);
}

void TFormMain::FormPaint() {
  const QSize size = Client->size();
  windowSurface_.SetScale(Client->SurfaceScale());
  windowSurface_.Resize(size.width(), size.height());
  const ClientPaintResult result = PaintClientArea(s_, windowSurface_, PanelTime->width(), Boxes());
  const MainLayout& l = result.Layout;
  PanelTime->setGeometry(l.PanelTime.left, l.PanelTime.top, PanelTime->width(), l.PanelTime.height);
  PanelControl->setGeometry(l.PanelControl.left, l.PanelControl.top, PanelControl->width(),
                            l.PanelControl.height);
  PanelFreq->setGeometry(l.PanelFreq.left, l.PanelFreq.top, PanelFreq->width(), l.PanelFreq.height);
  BitBtnStart->move(l.BitBtnStartLeft, BitBtnStart->y());
  LabTimePoints->setText(Text(result.TimePointsCaption));
  LabFreqPoints->setText(Text(result.FreqPointsCaption));
  windowSurface_.TakeChanged();
  const auto area = [](const PlotRect& r, const Surface& bitmap) {
    return QRect(r.left, r.top, bitmap.Width(), bitmap.Height());
  };
  Client->SetLiveAreas({area(s_.TimeRect, s_.TimeBitmap), area(s_.FreqRect, s_.FreqBitmap)});
  Client->update();
  painted_ = true;
}

void TFormMain::RedrawTimePlot() {
  LabTimePoints->setText(Text(vscope::RedrawTimePlot(s_, windowSurface_, Boxes())));
  Client->ShowChanges();
}

void TFormMain::RedrawFreqPlot() {
  LabFreqPoints->setText(Text(vscope::RedrawFreqPlot(s_, windowSurface_, Boxes())));
  Client->ShowChanges();
}

void TFormMain::CheckBoxA1Click() {
  RedrawTimePlot();
}
void TFormMain::CheckBoxA2Click() {
  RedrawTimePlot();
}
void TFormMain::CheckBoxF1Click() {
  RedrawFreqPlot();
}
// Shown at once like the other boxes: left to the next frame, a stopped window would keep
// showing the channel just switched off.
void TFormMain::CheckBoxF2Click() {
  RedrawFreqPlot();
}

void TFormMain::TBarAXChange() {
  ApplySliderPosition(s_, ScaleSlider::TimeBase, TBarAX->Position());
  RedrawTimePlot();
}

void TFormMain::TBarAYChange() {
  ApplySliderPosition(s_, ScaleSlider::TimeAmp, TBarAY->Position());
  RedrawTimePlot();
}

void TFormMain::TBarFXChange() {
  ApplySliderPosition(s_, ScaleSlider::FreqSpan, TBarFX->Position());
  RedrawFreqPlot();
}

void TFormMain::TBarFYChange() {
  ApplySliderPosition(s_, ScaleSlider::FreqAmp, TBarFY->Position());
  RedrawFreqPlot();
}

void TFormMain::BitBtnStartClick() {
  const CaptureController::ClickResult click = controller_.Click();
  ShowStartButton();
  if (click.action == CaptureController::ClickAction::Refused && click.message) {
    messages_.Show(this, QString::fromUtf8(ApplicationTitle), Text(*click.message),
                   MessageBoxes::Kind::Information);
  } else if (click.action == CaptureController::ClickAction::RunCapture) {
    const std::optional<std::string> failure = controller_.RunCapture();
    ShowStartButton();
    if (failure) {
      messages_.Show(this, QString::fromUtf8(ApplicationTitle), Text(*failure),
                     MessageBoxes::Kind::Information);
    }
  }
}

void TFormMain::Timer1Timer() {
  controller_.TimerTick();
  ShowStartButton();
}

void TFormMain::ShowStartButton() {
  const StartButtonView& view = controller_.View();
  BitBtnStart->setText(Text(view.caption));
  switch (view.colour) {
    case CaptionColour::WindowText:
      BitBtnStart->SetCaptionColour(palette().color(QPalette::WindowText));
      break;
    case CaptionColour::BlackText:
      BitBtnStart->SetCaptionColour(Qt::black);
      break;
    case CaptionColour::RedText:
      BitBtnStart->SetCaptionColour(QColor(255, 0, 0));
      break;
  }
  if (settings_ != nullptr) {
    settings_->SetDeviceListEnabled(view.deviceListEnabled);
  }
}

void TFormMain::MenuExitClick() {
  close();
}
void TFormMain::MenuVolumeClick() {
  StartVolumeControl();
}
void TFormMain::menuContentsClick() {
  OpenHelpFile(programPath_);
}

void TFormMain::MenuSettingsClick() {
  if (settings_ != nullptr) {
    settings_->ShowModeless();
  }
}

void TFormMain::menuAboutClick() {
  if (about_ != nullptr) {
    about_->ShowModeless();
  }
}

bool TFormMain::FormCloseQuery() {
  // Stopped as STOP stops it, so that a refused close leaves a window that is plainly stopped,
  // and again after the events, whatever they started.
  controller_.StopForClose();
  ShowStartButton();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  controller_.StopForClose();
  ShowStartButton();
  TrackBarControl ax(*TBarAX), ay(*TBarAY), fx(*TBarFX), fy(*TBarFY);
  if (const auto error = SaveScales(ScaleSliders{ax, ay, fx, fy}, programPath_)) {
    messages_.Show(this, QString::fromUtf8(ApplicationTitle), Text(error->message) + ".",
                   MessageBoxes::Kind::Error);
    return false;
  }
  return true;
}

void TFormMain::closeEvent(QCloseEvent* event) {
  if (FormCloseQuery()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace vscope
