#include "app/TFormSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "app/Fonts.h"
#include "app/FormPlacement.h"
#include "app/MessageBoxes.h"
#include "app/OwnTitleBar.h"
#include "capture/engine/DeviceSelection.h"

namespace vscope {
namespace {

// The form's client area holds its controls with the form's margins; the outer size of the
// form (334 x 237 with the frame) is the window manager's business here.
constexpr int kClientWidth = 326;
constexpr int kClientHeight = 203;

// A bevel that shows only its bottom line. It runs from just right of its label to its fixed
// right end, so it starts later by as much as the label had to grow for our font.
QFrame* MakeBottomLine(QWidget* parent, const QLabel* label, int labelFormWidth, int left, int top,
                       int width, int height) {
  const int start = left + std::max(0, label->width() - labelFormWidth);
  auto* line = new QFrame(parent);
  line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  line->setGeometry(start, top + height - 2, left + width - start, 2);
  return line;
}

QCheckBox* MakeBox(QWidget* parent, const QString& text, int left, int top, int width, int height,
                   bool ticked) {
  auto* box = new QCheckBox(text, parent);
  PlaceWidened(box, left, top, width, height);
  box->setChecked(ticked);
  return box;
}

}  // namespace

TFormSettings::TFormSettings(ScopeState& state, RecordingService& service, MessageBoxes& messages,
                             std::function<void(const QString&)> setMainCaption)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      s_(state),
      service_(service),
      messages_(messages),
      setMainCaption_(std::move(setMainCaption)) {
  // Closing the main window ends the program even while this one is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(QStringLiteral("Settings"));
  setFont(WindowFont());
  resize(kClientWidth, kClientHeight);
  move(264, 155);

  LabDeviceIn = new QLabel(QStringLiteral("Audio Device"), this);
  PlaceWidened(LabDeviceIn, 28, 12, 64, 13);
  MakeBottomLine(this, LabDeviceIn, 64, 96, 12, 203, 9);
  Labsynco = new QLabel(QStringLiteral("Synchronization"), this);
  PlaceWidened(Labsynco, 28, 76, 75, 13);
  MakeBottomLine(this, Labsynco, 75, 106, 66, 191, 19);

  CmbBoxInDev = new QComboBox(this);
  CmbBoxInDev->setEditable(true);
  CmbBoxInDev->setInsertPolicy(QComboBox::NoInsert);
  CmbBoxInDev->setGeometry(28, 38, 171, 21);
  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setGeometry(132, 146, 69, 25);
  ChBoxDCoffset = MakeBox(this, QStringLiteral("DC offset"), 222, 40, 67, 17, false);
  ChBoxSyncro1 = MakeBox(this, QStringLiteral("1 Channel"), 66, 98, 79, 19, true);
  ChBoxSyncro2 = MakeBox(this, QStringLiteral("2 Channel"), 190, 98, 71, 19, false);
  setTabOrder(CmbBoxInDev, BtnOK);
  setTabOrder(BtnOK, ChBoxDCoffset);
  setTabOrder(ChBoxDCoffset, ChBoxSyncro1);
  setTabOrder(ChBoxSyncro1, ChBoxSyncro2);

  // Creation: every device's name, in device order, so the entry index is the device number.
  const DeviceList list = FillDeviceList(s_, service_);
  for (const std::string& name : list.names) {
    CmbBoxInDev->addItem(QString::fromStdString(name));
  }
  CmbBoxInDev->setEditText(QString::fromStdString(list.text));
  ShowNameFromItsStart();

  // Every choice the user makes in the list, also of the entry already shown; the program's
  // own selections do not come this way.
  connect(CmbBoxInDev, &QComboBox::activated, this, &TFormSettings::CmbBoxInDevChange);
  // A typed name that matches no entry selects none and reaches the handler as index -1. One
  // that matches an entry is chosen when the typing ends and arrives through `activated`.
  connect(CmbBoxInDev->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    if (CmbBoxInDev->findText(text, Qt::MatchFixedString) < 0) {
      CmbBoxInDevChange(-1);
    }
  });
  connect(BtnOK, &QPushButton::clicked, this, &TFormSettings::BtnOKClick);
  connect(ChBoxDCoffset, &QCheckBox::clicked, this, &TFormSettings::ChBoxDCoffsetClick);
  connect(ChBoxSyncro1, &QCheckBox::clicked, this, &TFormSettings::ChBoxSyncro1Click);
  connect(ChBoxSyncro2, &QCheckBox::clicked, this, &TFormSettings::ChBoxSyncro2Click);
  KeepOnlyTheCloseButton(this);
}

void TFormSettings::ShowModeless() {
  show();
  raise();
  activateWindow();
}

void TFormSettings::SetDeviceListEnabled(bool enabled) {
  CmbBoxInDev->setEnabled(enabled);
}

void TFormSettings::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TFormSettings::FormShow() {
  SetDeviceListEnabled(DeviceListEnabled(s_));
}

void TFormSettings::CmbBoxInDevChange(int index) {
  const DeviceChange change = ChangeDevice(s_, service_, index, CmbBoxInDev->count());
  if (change.message) {
    messages_.Show(this, QString::fromUtf8(ApplicationTitle),
                   QString::fromStdString(*change.message), MessageBoxes::Kind::Information);
  }
  if (change.selectIndex) {
    // Selecting by program is no new choice of the user's.
    const QSignalBlocker blocker(CmbBoxInDev);
    CmbBoxInDev->setCurrentIndex(*change.selectIndex);
  }
  // Not while the user types (index -1 with nothing selected): the cursor is theirs then.
  if (index >= 0 || change.selectIndex) {
    ShowNameFromItsStart();
  }
  if (change.caption && setMainCaption_) {
    setMainCaption_(QString::fromStdString(*change.caption));
  }
}

// A device name longer than the box would otherwise show its end, the edit's cursor being
// left after the text; its start is what tells devices apart.
void TFormSettings::ShowNameFromItsStart() {
  CmbBoxInDev->lineEdit()->setCursorPosition(0);
}

void TFormSettings::BtnOKClick() {
  close();
}
void TFormSettings::ChBoxSyncro1Click() {
  s_.SyncCh1 = ChBoxSyncro1->isChecked();
}
void TFormSettings::ChBoxSyncro2Click() {
  s_.SyncCh2 = ChBoxSyncro2->isChecked();
}
void TFormSettings::ChBoxDCoffsetClick() {
  SetDcRemoval(s_, ChBoxDCoffset->isChecked());
}

}  // namespace vscope
