#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vscope {

// The About window: banner, version, rights notice and web address. Modeless and fixed in
// size; it is centred on the screen only when it is first shown.
class TFormAbout : public QWidget {
  Q_OBJECT
 public:
  TFormAbout();

  void ShowModeless();
  // Whether the banner picture could be decoded (it is built into the program).
  bool HasBanner() const { return hasBanner_; }

  QLabel* Image1 = nullptr;
  QLabel* LabVersion = nullptr;
  QLabel* LabAuthor = nullptr;
  QLabel* LabWWW = nullptr;
  QPushButton* BtnOK = nullptr;

  void BtnOKClick();

 private:
  bool shownBefore_ = false;
  bool hasBanner_ = false;
};

}  // namespace vscope
