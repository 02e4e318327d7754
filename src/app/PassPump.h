#pragma once

class QObject;

namespace vscope {

class CaptureEngine;
class RecordingService;

// Binds the capture passes to Qt's event loop. Each pass starts by handling the window's
// pending events; where the service signals completed buffers on a descriptor, that step
// sleeps in the event loop until an event or a completed buffer arrives, and the pass then
// looks at the buffers without waiting again. Otherwise the pass waits for a buffer in the
// service, a short while at a time. `owner` holds the watcher and outlives every pass.
void BindPassPump(CaptureEngine& engine, RecordingService& service, QObject* owner);

}  // namespace vscope
