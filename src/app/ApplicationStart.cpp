#include "app/ApplicationStart.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vscope {
namespace {

// A message Qt gave while the application was being made, kept until it is known whether the
// program goes on. Qt's context points into its own storage, so it is copied.
struct HeldMessage {
  QtMsgType type;
  std::optional<std::string> file;
  int line;
  std::optional<std::string> function;
  std::optional<std::string> category;
  QString text;
};

std::mutex heldMutex;
std::vector<HeldMessage> held;

std::optional<std::string> Copied(const char* text) {
  return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

const char* Pointer(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

// Qt's reason in one line: what the window system's plugin said (such as "could not connect to
// display :1") where it said anything, else the first line of Qt's own closing message.
[[noreturn]] void EndWithoutWindow(const QString& fatal) {
  QString reason;
  {
    const std::lock_guard lock(heldMutex);
    for (const HeldMessage& message : held) {
      if (message.category && message.category->starts_with("qt.qpa")) {
        reason = message.text;
        break;
      }
    }
  }
  if (reason.trimmed().isEmpty()) {
    reason = fatal.section(QLatin1Char('\n'), 0, 0);
  }
  std::fprintf(stderr, "vantor-scope: cannot open a window: %s\n",
               reason.simplified().toLocal8Bit().constData());
  // Nothing of the half-made application is cleaned up: it may be in any state.
  std::_Exit(1);
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    EndWithoutWindow(text);
  }
  const std::lock_guard lock(heldMutex);
  held.push_back({type, Copied(context.file), context.line, Copied(context.function),
                  Copied(context.category), text});
}

}  // namespace

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
  const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  std::vector<HeldMessage> messages;
  {
    const std::lock_guard lock(heldMutex);
    messages = std::exchange(held, {});
  }
  for (const HeldMessage& message : messages) {
    const QMessageLogContext context(Pointer(message.file), message.line, Pointer(message.function),
                                     Pointer(message.category));
    previous(message.type, context, message.text);
  }
  return application;
}

}  // namespace vscope
