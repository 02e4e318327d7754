#pragma once

#include <QWidget>
#include <functional>

#include "capture/recording/RecordingService.h"
#include "state/ScopeState.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace vscope {

class MessageBoxes;

// The Settings window: the recording device, the trigger channels and DC-offset removal.
// Modeless; OK hides it and the next Settings command shows it again where it was.
class TFormSettings : public QWidget {
  Q_OBJECT
 public:
  // Runs the creation handler, which fills the device list. `setMainCaption` changes the main
  // window's caption after a device change.
  TFormSettings(ScopeState& state, RecordingService& service, MessageBoxes& messages,
                std::function<void(const QString&)> setMainCaption);

  void ShowModeless();
  void SetDeviceListEnabled(bool enabled);

  QLabel* LabDeviceIn = nullptr;
  QLabel* Labsynco = nullptr;
  QComboBox* CmbBoxInDev = nullptr;
  QPushButton* BtnOK = nullptr;
  QCheckBox* ChBoxDCoffset = nullptr;
  QCheckBox* ChBoxSyncro1 = nullptr;
  QCheckBox* ChBoxSyncro2 = nullptr;

  void FormShow();
  void CmbBoxInDevChange(int index);
  void BtnOKClick();
  void ChBoxSyncro1Click();
  void ChBoxSyncro2Click();
  void ChBoxDCoffsetClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowNameFromItsStart();

  ScopeState& s_;
  RecordingService& service_;
  MessageBoxes& messages_;
  std::function<void(const QString&)> setMainCaption_;
};

}  // namespace vscope
