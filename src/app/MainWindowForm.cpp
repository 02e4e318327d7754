// The main window's controls as the form places them; the layout moves the panels and the
// button on every paint.

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include "app/CaptionButton.h"
#include "app/ClientArea.h"
#include "app/Fonts.h"
#include "app/FormPlacement.h"
#include "app/TFormMain.h"
#include "app/TrackBar.h"

namespace vscope {
namespace {

// Maroon colours the panel titles; yellow and lime are the check-box backgrounds of the two
// channels, and MakeCheckBox also tells which channel a box is for by comparing against kYellow.
const QColor kMaroon(128, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kLime(0, 255, 0);

// Builds a sunken panel with a 2-pixel frame at its fixed form place, filled with the button face.
QFrame* MakePanel(QWidget* parent, int left, int top, int width, int height) {
  auto* panel = new QFrame(parent);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(2);
  panel->setGeometry(left, top, width, height);
  // Each panel paints its own button-face colour over the client surface.
  panel->setAutoFillBackground(true);
  // Auto-fill paints with the Window role, so the Button colour is copied into it.
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  panel->setPalette(palette);
  return panel;
}

// `large` picks the 13-pixel font over the 11-pixel one; a null `colour` keeps the palette's text
// colour. The geometry is taken exactly, with no widening for the text.
QLabel* MakeLabel(QWidget* panel, const QString& text, int left, int top, int width, int height,
                  bool large, const QColor* colour = nullptr) {
  auto* label = new QLabel(text, panel);
  label->setFont(large ? LargeLabelFont() : WindowFont());
  label->setGeometry(left, top, width, height);
  if (colour != nullptr) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, *colour);
    label->setPalette(palette);
  }
  return label;
}

QCheckBox* MakeCheckBox(QWidget* panel, int left, int top, int width, int height,
                        const QColor& background) {
  // The caption follows the colour: kYellow gives "1ch", and any other colour, lime included,
  // gives "2ch".
  auto* box = new QCheckBox(QStringLiteral("%1ch").arg(background == kYellow ? 1 : 2), panel);
  box->setFont(WindowFont());
  // DejaVu Sans runs wider than the form's font, and the indicator is taller than the form's
  // box: it grows rather than clip, its text on the form's line.
  PlaceGrown(box, left, top, width, height);
  // Setting the box checked emits no clicked signal, so no click handler runs for it here.
  box->setChecked(true);
  // QColor::name() gives the colour as #rrggbb, which the style sheet takes as the box's
  // background.
  box->setStyleSheet(
      QStringLiteral("QCheckBox { background-color: %1; color: black; }").arg(background.name()));
  return box;
}

// Each slider gets 1 and `max` as its first two constructor arguments; the panels pass 7 for the
// time sliders, and 5 and 7 for the frequency ones.
TrackBar* MakeTrackBar(QWidget* panel, int max, int left, int top, int width, int height) {
  auto* bar = new TrackBar(1, max, panel);
  bar->setGeometry(left, top, width, height);
  return bar;
}

}  // namespace

// The controls hang off Client at form coordinates and are kept in members; all of them must exist
// before the tab order and connections below, and the timer starts last.
void TFormMain::CreateControls() {
  // Client must already be set: every panel is created as its child.
  QWidget* c = Client;
  // The two 165-pixel panels sit side by side (8 + 165 = 173, then a 5-pixel gap to 178); the
  // control panel sits under the frequency one at 6 + 219 + 5 = 230.
  PanelTime = MakePanel(c, 8, 6, 165, 219);
  PanelFreq = MakePanel(c, 178, 6, 165, 219);
  PanelControl = MakePanel(c, 178, 230, 165, 37);

  // The counts are centred across the panel: DejaVu Sans runs wider than the form's font.
  LabTimePoints = MakeLabel(PanelTime, QString(), 3, 184, 159, 13, false);
  LabTimePoints->setAlignment(Qt::AlignHCenter);
  LabTimeDomain =
      MakeLabel(PanelTime, QStringLiteral("Time Domain"), 46, 12, 100, 16, true, &kMaroon);
  LabAX = MakeLabel(PanelTime, QStringLiteral("X-time"), 64, 130, 60, 16, true);
  LabAY = MakeLabel(PanelTime, QStringLiteral("Y-amplitude"), 48, 76, 90, 16, true);
  CheckBoxA1 = MakeCheckBox(PanelTime, 32, 44, 41, 13, kYellow);
  CheckBoxA2 = MakeCheckBox(PanelTime, 90, 46, 41, 13, kLime);
  TBarAX = MakeTrackBar(PanelTime, 7, 24, 144, 120, 31);
  TBarAY = MakeTrackBar(PanelTime, 7, 22, 92, 120, 31);

  LabFreqDomain =
      MakeLabel(PanelFreq, QStringLiteral("Frequency Domain"), 24, 10, 130, 16, true, &kMaroon);
  LabFreqPoints = MakeLabel(PanelFreq, QString(), 3, 184, 159, 13, false);
  LabFreqPoints->setAlignment(Qt::AlignHCenter);
  LabFY = MakeLabel(PanelFreq, QStringLiteral("Y-amplitude"), 44, 74, 90, 16, true);
  LabFrequency = MakeLabel(PanelFreq, QStringLiteral("X-frequency"), 46, 134, 90, 16, true);
  CheckBoxF1 = MakeCheckBox(PanelFreq, 22, 48, 43, 13, kYellow);
  CheckBoxF2 = MakeCheckBox(PanelFreq, 94, 48, 43, 13, kLime);
  TBarFX = MakeTrackBar(PanelFreq, 5, 20, 150, 120, 27);
  TBarFY = MakeTrackBar(PanelFreq, 7, 20, 98, 120, 29);

  // Bold window font on the START button; its clicks reach BitBtnStartClick through
  // QPushButton::clicked.
  BitBtnStart = new CaptionButton(QStringLiteral("START"), PanelControl);
  BitBtnStart->setGeometry(44, 6, 75, 27);
  QFont bold = WindowFont();
  bold.setBold(true);
  BitBtnStart->setFont(bold);

  // Tab order within each panel: the two boxes, then the sliders.
  setTabOrder(CheckBoxA1, CheckBoxA2);
  // Each call puts the second widget right after the first, so the chain runs from CheckBoxA1
  // through to BitBtnStart.
  setTabOrder(CheckBoxA2, TBarAX);
  setTabOrder(TBarAX, TBarAY);
  setTabOrder(TBarAY, CheckBoxF1);
  setTabOrder(CheckBoxF1, CheckBoxF2);
  setTabOrder(CheckBoxF2, TBarFX);
  setTabOrder(TBarFX, TBarFY);
  setTabOrder(TBarFY, BitBtnStart);

  // clicked fires only on a click, not on programmatic setChecked calls.
  connect(CheckBoxA1, &QCheckBox::clicked, this, &TFormMain::CheckBoxA1Click);
  connect(CheckBoxA2, &QCheckBox::clicked, this, &TFormMain::CheckBoxA2Click);
  connect(CheckBoxF1, &QCheckBox::clicked, this, &TFormMain::CheckBoxF1Click);
  connect(CheckBoxF2, &QCheckBox::clicked, this, &TFormMain::CheckBoxF2Click);
  connect(TBarAX, &TrackBar::Change, this, &TFormMain::TBarAXChange);
  connect(TBarAY, &TrackBar::Change, this, &TFormMain::TBarAYChange);
  connect(TBarFX, &TrackBar::Change, this, &TFormMain::TBarFXChange);
  connect(TBarFY, &TrackBar::Change, this, &TFormMain::TBarFYChange);
  connect(BitBtnStart, &QPushButton::clicked, this, &TFormMain::BitBtnStartClick);

  // Parented to the form, the 500 ms repeating timer goes with it.
  Timer1 = new QTimer(this);
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);
  Timer1->start();
}

void TFormMain::CreateMenu() {
  QMenuBar* bar = menuBar();
  // Only "&File" carries a mnemonic (Alt+F); Options and Help have none.
  QMenu* MenuFile = bar->addMenu(QStringLiteral("&File"));
  MenuExit = MenuFile->addAction(QStringLiteral("Exit"));
  QMenu* MenuOptions = bar->addMenu(QStringLiteral("Options"));
  MenuVolume = MenuOptions->addAction(QStringLiteral("Volume Control..."));
  MenuMeasure = MenuOptions->addAction(QStringLiteral("Measurements..."));
  MenuSettings = MenuOptions->addAction(QStringLiteral("Settings..."));
  QMenu* menuHelp = bar->addMenu(QStringLiteral("Help"));
  menuContents = menuHelp->addAction(QStringLiteral("Help Contents"));
  menuAbout = menuHelp->addAction(QStringLiteral("About..."));

  connect(MenuExit, &QAction::triggered, this, &TFormMain::MenuExitClick);
  connect(MenuVolume, &QAction::triggered, this, &TFormMain::MenuVolumeClick);
  connect(MenuMeasure, &QAction::triggered, this, &TFormMain::MenuMeasureClick);
  // Copy is the window's own shortcut: no menu item shows it, and the Settings window's list
  // keeps its own Ctrl+C.
  auto* copy = new QShortcut(QKeySequence::Copy, this);
  // The shortcut belongs to the main window, so it acts only while that window is the active one.
  connect(copy, &QShortcut::activated, this, &TFormMain::CopyClientArea);
  connect(MenuSettings, &QAction::triggered, this, &TFormMain::MenuSettingsClick);
  connect(menuContents, &QAction::triggered, this, &TFormMain::menuContentsClick);
  connect(menuAbout, &QAction::triggered, this, &TFormMain::menuAboutClick);
}

}  // namespace vscope
