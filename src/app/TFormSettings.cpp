#include "app/TFormSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/Fonts.h"
#include "app/MessageBoxes.h"
#include "capture/DeviceSelection.h"

namespace vscope {
namespace {

QFrame* MakeLine(QWidget* parent, int left, int top, int width, int height) {
  // A bevel that shows only its bottom line.
  auto* line = new QFrame(parent);
  line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  line->setGeometry(left, top + height - 2, width, 2);
  return line;
}

QCheckBox* MakeBox(QWidget* parent, const QString& text, int left, int top, int width, int height,
                   bool ticked) {
  auto* box = new QCheckBox(text, parent);
  box->setGeometry(left, top, width, height);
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
  resize(326, 203);

  LabDeviceIn = new QLabel(QStringLiteral("Audio Device"), this);
  LabDeviceIn->setGeometry(28, 12, 70, 13);
  MakeLine(this, 96, 12, 203, 9);
  Labsynco = new QLabel(QStringLiteral("Synchronization"), this);
  Labsynco->setGeometry(28, 76, 80, 13);
  MakeLine(this, 106, 66, 191, 19);

  CmbBoxInDev = new QComboBox(this);
  CmbBoxInDev->setEditable(true);
  CmbBoxInDev->setInsertPolicy(QComboBox::NoInsert);
  CmbBoxInDev->setGeometry(28, 38, 171, 21);
  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setGeometry(132, 146, 69, 25);
  ChBoxDCoffset = MakeBox(this, QStringLiteral("DC offset"), 222, 40, 80, 17, false);
  ChBoxSyncro1 = MakeBox(this, QStringLiteral("1 Channel"), 66, 98, 90, 19, true);
  ChBoxSyncro2 = MakeBox(this, QStringLiteral("2 Channel"), 190, 98, 90, 19, false);

  // Creation: every device's name, in device order, so the entry index is the device number.
  const DeviceList list = FillDeviceList(s_, service_);
  for (const std::string& name : list.names) {
    CmbBoxInDev->addItem(QString::fromStdString(name));
  }
  CmbBoxInDev->setEditText(QString::fromStdString(list.text));

  connect(CmbBoxInDev, &QComboBox::currentIndexChanged, this, &TFormSettings::CmbBoxInDevChange);
  // A typed name that matches no entry reaches the handler as index -1.
  connect(CmbBoxInDev, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (CmbBoxInDev->findText(text, Qt::MatchFixedString) < 0) {
      CmbBoxInDevChange(-1);
    }
  });
  connect(BtnOK, &QPushButton::clicked, this, &TFormSettings::BtnOKClick);
  connect(ChBoxDCoffset, &QCheckBox::clicked, this, &TFormSettings::ChBoxDCoffsetClick);
  connect(ChBoxSyncro1, &QCheckBox::clicked, this, &TFormSettings::ChBoxSyncro1Click);
  connect(ChBoxSyncro2, &QCheckBox::clicked, this, &TFormSettings::ChBoxSyncro2Click);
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
  if (change.caption && setMainCaption_) {
    setMainCaption_(QString::fromStdString(*change.caption));
  }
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
