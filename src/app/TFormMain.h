#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>

#include "app/CaptionButton.h"
#include "app/text/QtTextPainter.h"
#include "capture/engine/CaptureController.h"
#include "capture/engine/CaptureEngine.h"
#include "capture/recording/RecordingService.h"
#include "display/CheckBoxStates.h"
#include "display/Surface.h"
#include "state/ScopeState.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QTimer;

namespace vscope {

class ClientArea;
class MessageBoxes;
class TFormAbout;
class TFormMeasurements;
class TFormSettings;
class TrackBar;

// The main window: both plots on one client-area surface, the panels with the scale sliders
// and channel boxes, the START/STOP button and the menu.
class TFormMain : public QMainWindow {
  Q_OBJECT
 public:
  // Runs the creation handler: device 0, scale defaults, the count captions.
  // `programPath` is the program file's path as the system gives it, byte for byte.
  TFormMain(ScopeState& state, RecordingService& service, MessageBoxes& messages,
            std::string programPath);
  ~TFormMain() override;

  // The windows created after this one; the menu commands and the capture reach them.
  void SetSecondaryWindows(TFormAbout* about, TFormSettings* settings);

  ScopeState& State() { return s_; }
  Surface& WindowSurface() { return windowSurface_; }
  const CaptureEngine& Engine() const { return engine_; }
  CheckBoxStates Boxes() const;

  // The controls, named as the handlers refer to them.
  QFrame* PanelTime = nullptr;
  QFrame* PanelFreq = nullptr;
  QFrame* PanelControl = nullptr;
  QLabel* LabTimePoints = nullptr;
  QLabel* LabTimeDomain = nullptr;
  QLabel* LabAX = nullptr;
  QLabel* LabAY = nullptr;
  QCheckBox* CheckBoxA1 = nullptr;
  QCheckBox* CheckBoxA2 = nullptr;
  TrackBar* TBarAX = nullptr;
  TrackBar* TBarAY = nullptr;
  QLabel* LabFreqDomain = nullptr;
  QLabel* LabFreqPoints = nullptr;
  QLabel* LabFY = nullptr;
  QLabel* LabFrequency = nullptr;
  QCheckBox* CheckBoxF1 = nullptr;
  QCheckBox* CheckBoxF2 = nullptr;
  TrackBar* TBarFX = nullptr;
  TrackBar* TBarFY = nullptr;
  CaptionButton* BitBtnStart = nullptr;
  QAction* MenuExit = nullptr;
  QAction* MenuVolume = nullptr;
  QAction* MenuMeasure = nullptr;
  QAction* MenuSettings = nullptr;
  QAction* menuContents = nullptr;
  QAction* menuAbout = nullptr;
  QTimer* Timer1 = nullptr;
  ClientArea* Client = nullptr;

  // Handlers
  void FormShow();
  void FormPaint();
  void MenuExitClick();
  void MenuVolumeClick();
  void MenuMeasureClick();
  // Ctrl+C: the client area as drawn, at the screen's device pixels, onto the clipboard.
  void CopyClientArea();
  // The Measurements window, once "Measurements..." has made it.
  TFormMeasurements* FormMeasurements() const { return measurements_; }
  void MenuSettingsClick();
  void menuContentsClick();
  void menuAboutClick();
  void CheckBoxA1Click();
  void CheckBoxA2Click();
  void CheckBoxF1Click();
  void CheckBoxF2Click();
  void BitBtnStartClick();
  void Timer1Timer();
  void TBarAXChange();
  void TBarAYChange();
  void TBarFXChange();
  void TBarFYChange();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  bool event(QEvent* event) override;
#endif

 private:
  // Sets the largest client area and window for the window's present scale.
  void CapSize();
  void CreateControls();
  void CreateMenu();
  // The figures of the last frame into the Measurements window, when it is shown.
  void ShowMeasurements();
  // The read-out of what lies under the pointer at `local` on the client area.
  void ShowReadout(const QPoint& local, const QPoint& global);
  void RedrawTimePlot();
  void RedrawFreqPlot();
  void ShowStartButton();
  // Returns false when the close must be refused (the positions could not be stored).
  bool FormCloseQuery();

  ScopeState& s_;
  RecordingService& service_;
  MessageBoxes& messages_;
  std::string programPath_;
  Surface windowSurface_;
  QtTextPainter textPainter_;
  CaptureEngine engine_;
  CaptureController controller_;
  TFormAbout* about_ = nullptr;
  TFormSettings* settings_ = nullptr;
  TFormMeasurements* measurements_ = nullptr;  // a child of this window, made when first asked
  bool shown_ = false;
  bool painted_ = false;
};

}  // namespace vscope
