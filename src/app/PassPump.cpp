/*
 * Picks how the capture passes wait, by whether the service offers a completion descriptor.
 */
#include "app/PassPump.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <chrono>

#include "capture/engine/CaptureEngine.h"
#include "capture/recording/RecordingService.h"

namespace vscope {

void BindPassPump(CaptureEngine& engine, RecordingService& service, QObject* owner) {
  const int completion = service.CompletionDescriptor();
  if (completion < 0) {
    engine.SetMessagePump([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
    return;
  }
  auto* watcher = new QSocketNotifier(completion, QSocketNotifier::Read, owner);
  // Clearing the completion keeps a still-readable descriptor from waking the loop again at once.
  QObject::connect(watcher, &QSocketNotifier::activated, owner,
                   [&service] { service.ClearCompletion(); });
  // The pump has already slept until an event or buffer arrived, so the pass's own wait is zero.
  engine.SetPassWait(std::chrono::milliseconds(0));
  engine.SetMessagePump([] {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  });
}

}  // namespace vscope
