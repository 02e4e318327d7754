#pragma once

#include <QString>

class QWidget;

namespace vscope {

// The caption of every message box once the program has its title.
inline constexpr const char* ApplicationTitle = "Vantor Scope";

// Modal message boxes go through here, so tests can answer them without a screen.
class MessageBoxes {
 public:
  enum class Kind { Information, Error };
  virtual ~MessageBoxes() = default;
  virtual void Show(QWidget* parent, const QString& caption, const QString& text, Kind kind) = 0;
};

// Real modal boxes, the program's default.
MessageBoxes& DesktopMessageBoxes();

}  // namespace vscope
